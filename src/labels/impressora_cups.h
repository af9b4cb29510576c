#pragma once

#include "labels/canal_impressora.h"

#include <QByteArray>
#include <QString>

// The print queue is CUPS. The process has one current printer, as the
// original platform had: the default destination until a printer is chosen
// by name, and the chosen one from then on.

QString ImpressoraAtual();

// Makes the first destination, in CUPS' listed order, whose name contains
// the given part (letter case ignored) the current printer. Returns whether
// one matched; without a match the current printer stays.
bool SelecionarImpressora(const QString &parteNome);

// Steps of one print job, each reported so that callers can name the step
// that failed.
class TTrabalhoCups {
public:
    explicit TTrabalhoCups(QString impressora) : m_impressora(std::move(impressora)) {}
    ~TTrabalhoCups();
    TTrabalhoCups(const TTrabalhoCups &) = delete;
    TTrabalhoCups &operator=(const TTrabalhoCups &) = delete;

    // The printer exists.
    bool localizar();
    bool criar(const QString &titulo);
    bool iniciarDocumento(const QString &nomeDocumento, const char *formato);
    bool escrever(const QByteArray &dados);
    // Hands the job to the scheduler.
    bool concluir();
    // CUPS' last status code of this thread.
    static int ultimoErro();

private:
    QString m_impressora;
    int m_trabalho = 0;
    bool m_documentoAberto = false;
    bool m_concluido = false;
};

// The printer text device: plain text printed on the current printer.
std::unique_ptr<TCanalImpressora> CriarCanalTextoImpressora();
