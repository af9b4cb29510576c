#pragma once

#include <QByteArray>
#include <QString>

// The work folder of print files, private to the user running the station:
// "$XDG_RUNTIME_DIR/talvo/" when that is set, else the temporary folder +
// "TALVO-<uid>/". Print files wait there between writing and sending, so it
// is created with mode 0700 and refused (TErroEtiqueta) when it is not a
// folder of this user or other users may enter it.
QString PastaImpressao();

// One label's print file. Its name is "etiqueta_" + box number or, while
// that is taken, the same followed by the current time "ddMMyy_HH_mm_ss";
// after 11 taken names it gives up with "Operation aborted". The name is
// reserved by creating the file exclusively, so two runs never share a file,
// and only the file created here is deleted when the object goes.
// Every failure to create, write or close it throws TErroEtiqueta with the
// system's reason.
class TArquivoImpressao {
public:
    TArquivoImpressao(const QString &pasta, const QString &numeroCaixa);
    ~TArquivoImpressao();
    TArquivoImpressao(const TArquivoImpressao &) = delete;
    TArquivoImpressao &operator=(const TArquivoImpressao &) = delete;

    const QString &nome() const { return m_nome; }
    // Labels are small: their bytes are held and leave in large pieces, the
    // rest when the file is closed.
    void escrever(const QByteArray &dados);
    void fechar();

private:
    void gravarPendente();
    [[noreturn]] void falhar(int erro) const;

    QString m_nome;
    int m_descritor = -1;
    QByteArray m_pendente;
};
