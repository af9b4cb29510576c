#include "labels/impressora_cups.h"

#include <QMutex>
#include <QMutexLocker>
#include <cups/cups.h>

namespace {

QMutex mutexImpressora;
QString impressoraEscolhida;

QString destinoPadrao()
{
    cups_dest_t *destino = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!destino)
        return QString();
    const QString nome = QString::fromUtf8(destino->name);
    cupsFreeDests(1, destino);
    return nome;
}

class TCanalTextoCups : public TCanalImpressora {
public:
    TCanalTextoCups() : m_trabalho(ImpressoraAtual()) {}

    bool abrir() override
    {
        return m_trabalho.localizar() && m_trabalho.criar(QStringLiteral("Etiqueta")) &&
               m_trabalho.iniciarDocumento(QStringLiteral("Etiqueta"), CUPS_FORMAT_TEXT);
    }
    bool escrever(const QByteArray &dados) override { return m_trabalho.escrever(dados); }
    bool fechar() override { return m_trabalho.concluir(); }

private:
    TTrabalhoCups m_trabalho;
};

} // namespace

QString ImpressoraAtual()
{
    QMutexLocker lock(&mutexImpressora);
    if (impressoraEscolhida.isEmpty())
        return destinoPadrao();
    return impressoraEscolhida;
}

bool SelecionarImpressora(const QString &parteNome)
{
    cups_dest_t *destinos = nullptr;
    const int quantidade = cupsGetDests2(CUPS_HTTP_DEFAULT, &destinos);
    QString escolhida;
    for (int i = 0; i < quantidade && escolhida.isEmpty(); ++i) {
        const QString nome = QString::fromUtf8(destinos[i].name);
        if (nome.toUpper().contains(parteNome.toUpper()))
            escolhida = nome;
    }
    cupsFreeDests(quantidade, destinos);
    if (escolhida.isEmpty())
        return false;
    QMutexLocker lock(&mutexImpressora);
    impressoraEscolhida = escolhida;
    return true;
}

TTrabalhoCups::~TTrabalhoCups()
{
    // A job started and never handed over is withdrawn.
    if (m_trabalho > 0 && !m_concluido) {
        if (m_documentoAberto)
            cupsFinishDocument(CUPS_HTTP_DEFAULT, m_impressora.toUtf8().constData());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, m_impressora.toUtf8().constData(), m_trabalho, 0);
    }
}

bool TTrabalhoCups::localizar()
{
    if (m_impressora.isEmpty())
        return false;
    cups_dest_t *destino = cupsGetNamedDest(CUPS_HTTP_DEFAULT, m_impressora.toUtf8().constData(), nullptr);
    if (!destino)
        return false;
    cupsFreeDests(1, destino);
    return true;
}

bool TTrabalhoCups::criar(const QString &titulo)
{
    m_trabalho = cupsCreateJob(CUPS_HTTP_DEFAULT, m_impressora.toUtf8().constData(),
                               titulo.toUtf8().constData(), 0, nullptr);
    return m_trabalho > 0;
}

bool TTrabalhoCups::iniciarDocumento(const QString &nomeDocumento, const char *formato)
{
    m_documentoAberto = cupsStartDocument(CUPS_HTTP_DEFAULT, m_impressora.toUtf8().constData(), m_trabalho,
                                          nomeDocumento.toUtf8().constData(), formato, 1) == HTTP_STATUS_CONTINUE;
    return m_documentoAberto;
}

bool TTrabalhoCups::escrever(const QByteArray &dados)
{
    return cupsWriteRequestData(CUPS_HTTP_DEFAULT, dados.constData(), size_t(dados.size())) == HTTP_STATUS_CONTINUE;
}

bool TTrabalhoCups::concluir()
{
    m_documentoAberto = false;
    m_concluido = cupsFinishDocument(CUPS_HTTP_DEFAULT, m_impressora.toUtf8().constData()) == IPP_STATUS_OK;
    return m_concluido;
}

int TTrabalhoCups::ultimoErro()
{
    return int(cupsLastError());
}

std::unique_ptr<TCanalImpressora> CriarCanalTextoImpressora()
{
    return std::make_unique<TCanalTextoCups>();
}
