#pragma once

#include <QString>

struct TMensagemOperador;

// Moving rendered labels to the printer. The port text names a device or
// file path, "tcp://host[:port]" (a network label printer), or a reserved
// word: "GENERIC" (a raw job to the first print queue whose name contains
// it), "TSPRN" and, for print files, "PRN" (plain text on the current
// printer).

// Sends a print file with its line breaks dropped: to a port in its own
// 8-bit bytes, to the print queue (GENERIC, TSPRN, PRN) as UTF-8, so accents
// survive the queue's text filter. Failures become operator
// messages through the generator's triple; returns true when the output
// failed (the triple's disparaSomErro).
bool EnviarArquivoPorta(TMensagemOperador &gerador, const QString &arquivo, const QString &porta);

// Queues a print file unchanged on the named printer (empty: the current
// one). Returns 0 when the job was scheduled, else CUPS' last status code.
int EnviarArquivoSpool(TMensagemOperador &gerador, const QString &arquivo, const QString &impressora);

// Sends one label text as UTF-8; an empty text sends nothing. Throws
// TErroEtiqueta on any failure. The decoded-text mark does not change the
// output.
void EnviarTextoPorta(const QString &texto, const QString &porta, bool textoDecodificado);

// A raw job to the first printer whose name contains the name part (which
// becomes the current printer). Returns whether the job was handed to the
// queue, so that a printer that cannot be reached is not taken for a
// printed label.
bool EnviarTextoImpressora(const QString &parteNome, const QString &texto);
