#include "labels/arquivo_impressao.h"

#include "labels/erro_etiqueta.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype TamanhoPedaco = 64 * 1024;

} // namespace

QString PastaImpressao()
{
    const uid_t usuario = geteuid();
    const QByteArray sessao = qgetenv("XDG_RUNTIME_DIR");
    const QString pasta = sessao.isEmpty()
                              ? QDir(QDir::tempPath()).filePath(QStringLiteral("TALVO-%1").arg(usuario))
                              : QDir(QFile::decodeName(sessao)).filePath(QStringLiteral("talvo"));
    const QByteArray caminho = QFile::encodeName(pasta);
    if (::mkdir(caminho.constData(), 0700) == 0) {
        // The creation mask may have taken bits the owner needs.
        ::chmod(caminho.constData(), 0700);
    } else if (errno != EEXIST) {
        throw TErroEtiqueta(QStringLiteral("Não foi possível criar a pasta ") + pasta + QStringLiteral(": ") +
                            qt_error_string(errno));
    }
    struct stat info {};
    if (::lstat(caminho.constData(), &info) != 0)
        throw TErroEtiqueta(QStringLiteral("Não foi possível criar a pasta ") + pasta + QStringLiteral(": ") +
                            qt_error_string(errno));
    const QString recusa = QStringLiteral("; os arquivos de impressão não são gravados nela.");
    if (!S_ISDIR(info.st_mode))
        throw TErroEtiqueta(QStringLiteral("A pasta de trabalho ") + pasta + QStringLiteral(" não é uma pasta") +
                            recusa);
    if (info.st_uid != usuario)
        throw TErroEtiqueta(QStringLiteral("A pasta de trabalho ") + pasta +
                            QStringLiteral(" pertence a outro usuário (uid %1)").arg(info.st_uid) + recusa);
    if ((info.st_mode & 077) != 0)
        throw TErroEtiqueta(QStringLiteral("A pasta de trabalho ") + pasta +
                            QStringLiteral(" está aberta a outros usuários (permissões %1)")
                                .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0')) +
                            recusa);
    return pasta + QLatin1Char('/');
}

TArquivoImpressao::TArquivoImpressao(const QString &pasta, const QString &numeroCaixa)
{
    const QString base = pasta + QStringLiteral("etiqueta_") + numeroCaixa;
    QString nome = base;
    for (int tentativas = 0;; ++tentativas) {
        m_descritor = ::open(QFile::encodeName(nome).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (m_descritor >= 0)
            break;
        if (errno != EEXIST)
            throw TErroEtiqueta(QStringLiteral("Não foi possível criar o arquivo de impressão ") + nome +
                                QStringLiteral(": ") + qt_error_string(errno));
        if (tentativas == 11)
            throw TErroEtiqueta(QStringLiteral("Operation aborted"));
        nome = base + QDateTime::currentDateTime().toString(QStringLiteral("ddMMyy_HH_mm_ss"));
    }
    m_nome = nome;
}

TArquivoImpressao::~TArquivoImpressao()
{
    if (m_descritor >= 0)
        ::close(m_descritor);
    ::unlink(QFile::encodeName(m_nome).constData());
}

void TArquivoImpressao::escrever(const QByteArray &dados)
{
    m_pendente += dados;
    if (m_pendente.size() >= TamanhoPedaco)
        gravarPendente();
}

void TArquivoImpressao::fechar()
{
    gravarPendente();
    const int descritor = m_descritor;
    m_descritor = -1;
    if (::close(descritor) != 0)
        falhar(errno);
}

void TArquivoImpressao::gravarPendente()
{
    qsizetype gravados = 0;
    while (gravados < m_pendente.size()) {
        const ssize_t n = ::write(m_descritor, m_pendente.constData() + gravados, size_t(m_pendente.size() - gravados));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            falhar(errno);
        }
        gravados += n;
    }
    m_pendente.clear();
}

void TArquivoImpressao::falhar(int erro) const
{
    throw TErroEtiqueta(QStringLiteral("Não foi possível gravar o arquivo de impressão ") + m_nome +
                        QStringLiteral(": ") + qt_error_string(erro));
}
