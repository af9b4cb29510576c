#include "station/log/diario_producao.h"

#include "station/log/arquivo_estado.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Dates travel as ISO text; a null value as JSON null.
QJsonValue valor(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QJsonValue::Null;
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(Qt::ISODateWithMs);
    return QJsonValue::fromVariant(v);
}

QVariant data(const QJsonValue &v)
{
    return v.isNull() ? QVariant() : QVariant(QDateTime::fromString(v.toString(), Qt::ISODateWithMs));
}

QVariant numero(const QJsonValue &v)
{
    return v.isNull() ? QVariant() : QVariant(v.toDouble());
}

QByteArray linha(const RegistroProducaoAutomatica &r)
{
    QJsonObject objeto{{QStringLiteral("data_criacao"), valor(r.dataCriacao)},
                             {QStringLiteral("id_linha_producao"), r.idLinhaProducao},
                             {QStringLiteral("id_pre_etiqueta"), valor(r.idPreEtiqueta)},
                             {QStringLiteral("id_lote_entrada"), valor(r.idLoteEntrada)},
                             {QStringLiteral("data_producao"), valor(r.dataProducao)},
                             {QStringLiteral("string_plc"), valor(r.stringPlc)},
                             {QStringLiteral("mensagem_erro"), r.mensagemErro},
                             {QStringLiteral("id_tabela_pcp"), valor(r.idTabelaPcp)}};
    if (!r.idCaixa.isNull())
        objeto.insert(QStringLiteral("id_caixa"), r.idCaixa.toString(QUuid::WithoutBraces));
    return QJsonDocument(objeto).toJson(QJsonDocument::Compact) + '\n';
}

constexpr int TamanhoTexto = 4000; // varchar(4000) of string_plc and mensagem_erro

// The reason a value does not fit its column, empty when it does. Dates are
// ISO text, keys numbers, texts at most the column's characters; null only
// where the column takes it.
QString motivoNaoCabe(const QString &coluna, const QJsonValue &v)
{
    const QByteArray texto = v.isUndefined() ? QByteArray("ausente")
                                             : QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    return QStringLiteral("%1: %2 não cabe na coluna").arg(coluna, QString::fromUtf8(texto));
}

QString naoCabe(const QJsonObject &o, const char *coluna, QJsonValue::Type tipo, bool nulo)
{
    const QString nome = QString::fromLatin1(coluna);
    const QJsonValue v = o.value(nome);
    const auto motivo = [&] { return motivoNaoCabe(nome, v); };
    if (v.isNull())
        return nulo ? QString() : motivo();
    if (v.type() != tipo)
        return motivo();
    if (tipo == QJsonValue::String && nome.startsWith(QLatin1String("data_")) &&
        !QDateTime::fromString(v.toString(), Qt::ISODateWithMs).isValid())
        return motivo();
    if (tipo == QJsonValue::String && v.toString().toUcs4().size() > TamanhoTexto)
        return motivo();
    return QString();
}

// Reads one line into r; returns why it cannot be taken, empty when it can.
QString lerLinha(const QByteArray &texto, RegistroProducaoAutomatica &r)
{
    QJsonParseError erro;
    const QJsonDocument documento = QJsonDocument::fromJson(texto, &erro);
    if (erro.error != QJsonParseError::NoError || !documento.isObject())
        return QStringLiteral("linha ilegível");
    const QJsonObject o = documento.object();
    const struct {
        const char *coluna;
        QJsonValue::Type tipo;
        bool nulo;
    } colunas[] = {{"data_criacao", QJsonValue::String, false},     {"id_linha_producao", QJsonValue::Double, false},
                   {"id_pre_etiqueta", QJsonValue::Double, true},   {"id_lote_entrada", QJsonValue::Double, true},
                   {"data_producao", QJsonValue::String, true},     {"string_plc", QJsonValue::String, true},
                   {"mensagem_erro", QJsonValue::String, false},    {"id_tabela_pcp", QJsonValue::Double, true}};
    for (const auto &c : colunas) {
        const QString motivo = naoCabe(o, c.coluna, c.tipo, c.nulo);
        if (!motivo.isEmpty())
            return motivo;
    }
    const QJsonValue idCaixa = o.value(QStringLiteral("id_caixa"));
    if (!idCaixa.isUndefined() && !idCaixa.isNull() && QUuid::fromString(idCaixa.toString()).isNull())
        return motivoNaoCabe(QStringLiteral("id_caixa"), idCaixa);
    const double linha = o.value(QStringLiteral("id_linha_producao")).toDouble();
    if (linha != std::trunc(linha) || linha < std::numeric_limits<int>::min() || linha > std::numeric_limits<int>::max())
        return motivoNaoCabe(QStringLiteral("id_linha_producao"), QString::number(linha, 'g', 17));
    r.dataCriacao = QDateTime::fromString(o.value(QStringLiteral("data_criacao")).toString(), Qt::ISODateWithMs);
    r.idLinhaProducao = int(linha);
    r.idPreEtiqueta = numero(o.value(QStringLiteral("id_pre_etiqueta")));
    r.idLoteEntrada = numero(o.value(QStringLiteral("id_lote_entrada")));
    r.dataProducao = data(o.value(QStringLiteral("data_producao")));
    const QJsonValue stringPlc = o.value(QStringLiteral("string_plc"));
    r.stringPlc = stringPlc.isNull() ? QVariant() : QVariant(stringPlc.toString());
    r.mensagemErro = o.value(QStringLiteral("mensagem_erro")).toString();
    r.idTabelaPcp = numero(o.value(QStringLiteral("id_tabela_pcp")));
    r.idCaixa = QUuid::fromString(idCaixa.toString());
    return QString();
}

[[noreturn]] void falharSistema(const QString &caminho, const char *acao, int erro)
{
    throw std::runtime_error(QStringLiteral("Não foi possível %1 o diário da produção \"%2\": %3")
                                 .arg(QLatin1String(acao), caminho, arquivo_estado::motivo(erro))
                                 .toStdString());
}

// A file of the journal opened as arquivo_estado::abrir does; throws on
// failure. -1 only for a missing file when `ausente` allows it.
int abrirOuFalhar(const QString &caminho, int flags, const char *acao, bool ausente = false)
{
    const int fd = arquivo_estado::abrir(caminho, flags);
    if (fd < 0 && !(ausente && errno == ENOENT))
        falharSistema(caminho, acao, errno);
    return fd;
}

// The journal opened for appending, its folder and the file created when
// missing. Readable too: whether its last line is whole is read through it.
int abrirParaAcrescentar(const QString &caminho)
{
    arquivo_estado::criarPasta(QFileInfo(caminho).absolutePath());
    return abrirOuFalhar(caminho, O_RDWR | O_APPEND | O_CREAT, "abrir");
}

// Rows in a journal's text: its lines that are not blank.
int linhasComTexto(const QByteArray &texto)
{
    const QList<QByteArray> linhas = texto.split('\n');
    return int(std::count_if(linhas.begin(), linhas.end(), [](const QByteArray &l) { return !l.trimmed().isEmpty(); }));
}

// Writes all of texto; 0 on success, else the errno of the failure. A write
// that makes no progress without an error is a full disk.
int gravarTudo(int fd, const QByteArray &texto)
{
    qsizetype feito = 0;
    while (feito < texto.size()) {
        errno = 0;
        const ssize_t n = ::write(fd, texto.constData() + feito, size_t(texto.size() - feito));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 && errno != 0 ? errno : ENOSPC;
        feito += n;
    }
    return 0;
}

// The whole file; throws with the system's reason.
QByteArray lerTudo(int fd, const QString &caminho)
{
    QByteArray texto;
    char bloco[65536];
    for (;;) {
        const ssize_t n = ::read(fd, bloco, sizeof bloco);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int erro = errno;
            ::close(fd);
            falharSistema(caminho, "ler", erro);
        }
        if (n == 0)
            return texto;
        texto.append(bloco, n);
    }
}

// The journal's text, empty when there is no journal yet.
QByteArray conteudo(const QString &caminho)
{
    const int fd = abrirOuFalhar(caminho, O_RDONLY, "ler", true);
    if (fd < 0)
        return QByteArray();
    const QByteArray texto = lerTudo(fd, caminho);
    ::close(fd);
    return texto;
}

// Writes texto and syncs it; closes fd; throws on failure.
void gravarESincronizar(int fd, const QString &caminho, const QByteArray &texto)
{
    int erro = gravarTudo(fd, texto);
    if (erro == 0 && ::fsync(fd) != 0)
        erro = errno;
    ::close(fd);
    if (erro != 0)
        falharSistema(caminho, "gravar", erro);
}

// True when the file ends with a line end (or is empty): a fragment left by
// a crash, or by a cut-back that failed, must not take the next line in.
bool terminaEmLinha(int fd, off_t tamanho)
{
    char ultimo = '\n';
    return tamanho == 0 || (::pread(fd, &ultimo, 1, tamanho - 1) == 1 && ultimo == '\n');
}

void guardarSeparado(const QString &caminho, const QByteArray &texto)
{
    const QString separado = caminho + QStringLiteral(".separado");
    gravarESincronizar(abrirOuFalhar(separado, O_WRONLY | O_APPEND | O_CREAT, "gravar"), separado, texto);
}

// Replaces the journal's content at once: a crash leaves either the old
// journal or the new one. The new file is made afresh, so a link left in
// its place is never written through, and only a regular journal (or none)
// is replaced.
void substituir(const QString &caminho, const QByteArray &texto)
{
    const QString novo = caminho + QStringLiteral(".novo");
    if (::unlink(QFile::encodeName(novo).constData()) != 0 && errno != ENOENT)
        falharSistema(novo, "gravar", errno);
    gravarESincronizar(abrirOuFalhar(novo, O_WRONLY | O_CREAT | O_EXCL, "gravar"), novo, texto);
    struct stat alvo {};
    if (::lstat(QFile::encodeName(caminho).constData(), &alvo) == 0 && !S_ISREG(alvo.st_mode))
        falharSistema(caminho, "gravar", S_ISLNK(alvo.st_mode) ? ELOOP : EINVAL);
    if (::rename(QFile::encodeName(novo).constData(), QFile::encodeName(caminho).constData()) != 0)
        falharSistema(caminho, "gravar", errno);
}

} // namespace

QString TDiarioProducao::nomeDoArquivo(const QString &estacao, int linha)
{
    // Percent-encoded down to letters, digits, "-" and "_": a station name
    // can never form a path or a hidden file, and two stations never share
    // a name.
    QString nome;
    for (const char byte : estacao.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            nome += QLatin1Char(char(c));
        else
            nome += QStringLiteral("%%1").arg(uint(c), 2, 16, QLatin1Char('0')).toUpper();
    }
    return QStringLiteral("producao_automatica-%1-linha%2.diario").arg(nome, QString::number(linha));
}

QString TDiarioProducao::caminhoDaEstacao(const QString &estacao, int linha)
{
    return QDir(arquivo_estado::pasta()).filePath(nomeDoArquivo(estacao, linha));
}

TDiarioProducao::TDiarioProducao(QString caminho) : m_caminho(std::move(caminho)) {}

void TDiarioProducao::preparar() const
{
    ::close(abrirParaAcrescentar(m_caminho));
}

int TDiarioProducao::adotarDiarioAntigo()
{
    const QString antigo = QFileInfo(m_caminho).dir().filePath(QStringLiteral("producao_automatica.diario"));
    const QString tomado = m_caminho + QStringLiteral(".antigo");
    // The rename decides which of several stations starting at once takes
    // the file; a file taken by a run that stopped before it was emptied is
    // taken again (a row met twice is written once by the replay).
    if (::rename(QFile::encodeName(antigo).constData(), QFile::encodeName(tomado).constData()) != 0 && errno != ENOENT)
        falharSistema(antigo, "ler", errno);
    QByteArray texto = conteudo(tomado);
    if (!texto.isEmpty()) {
        if (!texto.endsWith('\n'))
            texto.append('\n');
        const int fd = abrirParaAcrescentar(m_caminho);
        struct stat estado {};
        if (::fstat(fd, &estado) == 0 && !terminaEmLinha(fd, estado.st_size))
            texto.prepend('\n');
        gravarESincronizar(fd, m_caminho, texto);
    }
    if (::unlink(QFile::encodeName(tomado).constData()) != 0 && errno != ENOENT)
        falharSistema(tomado, "gravar", errno);
    return linhasComTexto(texto);
}

void TDiarioProducao::acrescentar(const RegistroProducaoAutomatica &registro)
{
    const int fd = abrirParaAcrescentar(m_caminho);
    struct stat estado {};
    if (::fstat(fd, &estado) != 0) {
        const int erro = errno;
        ::close(fd);
        falharSistema(m_caminho, "abrir", erro);
    }
    const off_t antes = estado.st_size;
    QByteArray texto = linha(registro);
    if (!terminaEmLinha(fd, antes))
        texto.prepend('\n');
    int erro = gravarTudo(fd, texto);
    if (erro == 0 && ::fsync(fd) != 0)
        erro = errno;
    if (erro != 0) {
        // Back to the last complete line: the row is lost, not joined to the next.
        if (::ftruncate(fd, antes) == 0)
            ::fsync(fd);
        ::close(fd);
        falharSistema(m_caminho, "gravar", erro);
    }
    ::close(fd);
}

QList<RegistroProducaoAutomatica> TDiarioProducao::registros(QStringList &separadas) const
{
    QList<RegistroProducaoAutomatica> lidos;
    const QByteArray conteudoDoDiario = conteudo(m_caminho);
    QByteArray aParte;
    QByteArray mantidas;
    for (qsizetype inicio = 0; inicio < conteudoDoDiario.size();) {
        const qsizetype fim = conteudoDoDiario.indexOf('\n', inicio);
        const QByteArray lida = conteudoDoDiario.mid(inicio, fim < 0 ? -1 : fim + 1 - inicio);
        inicio += lida.size();
        const QByteArray texto = lida.trimmed();
        if (texto.isEmpty())
            continue;
        RegistroProducaoAutomatica r;
        // A last line without its end was being written when the process died.
        const QString motivo = lida.endsWith('\n') ? lerLinha(texto, r) : QStringLiteral("linha sem fim");
        if (motivo.isEmpty()) {
            lidos.append(r);
            mantidas += lida;
            continue;
        }
        aParte += texto + '\n';
        separadas.append(QStringLiteral("(%1): %2").arg(motivo, QString::fromUtf8(texto)));
    }
    if (!aParte.isEmpty()) {
        guardarSeparado(m_caminho, aParte);
        // Set aside once: the journal keeps only the rows still to write.
        substituir(m_caminho, mantidas);
    }
    return lidos;
}

int TDiarioProducao::quantidade() const
{
    try {
        return linhasComTexto(conteudo(m_caminho));
    } catch (const std::exception &) {
        // A journal that cannot be read holds nothing this run can write.
        return 0;
    }
}

void TDiarioProducao::esvaziar()
{
    const int fd = abrirOuFalhar(m_caminho, O_WRONLY, "esvaziar", true);
    if (fd < 0)
        return;
    int erro = 0;
    if (::ftruncate(fd, 0) != 0 || ::fsync(fd) != 0)
        erro = errno;
    ::close(fd);
    if (erro != 0)
        falharSistema(m_caminho, "esvaziar", erro);
}

void TDiarioProducao::separar()
{
    const QByteArray texto = conteudo(m_caminho);
    if (texto.isEmpty())
        return;
    guardarSeparado(m_caminho, texto);
    esvaziar();
}

TDiarioProducao::Separado TDiarioProducao::paraSeparar(const RegistroProducaoAutomatica &registro, const QString &motivo)
{
    QJsonObject objeto = QJsonDocument::fromJson(linha(registro)).object();
    objeto.insert(QStringLiteral("motivo"), motivo);
    return {QJsonDocument(objeto).toJson(QJsonDocument::Compact), motivo, registro};
}

void TDiarioProducao::separar(const QList<std::pair<RegistroProducaoAutomatica, QString>> &recusados) const
{
    QByteArray texto;
    for (const auto &[registro, motivo] : recusados)
        texto += paraSeparar(registro, motivo).linha + '\n';
    if (!texto.isEmpty())
        guardarSeparado(m_caminho, texto);
}

QList<TDiarioProducao::Separado> TDiarioProducao::separados() const
{
    QList<Separado> lidos;
    const QByteArray texto = conteudo(m_caminho + QStringLiteral(".separado"));
    for (const QByteArray &lida : texto.split('\n')) {
        const QByteArray linhaLida = lida.trimmed();
        if (linhaLida.isEmpty())
            continue;
        Separado separado{linhaLida, QString(), std::nullopt};
        RegistroProducaoAutomatica registro;
        const QString ilegivel = lerLinha(linhaLida, registro);
        if (ilegivel.isEmpty())
            separado.registro = registro;
        const QString motivo = QJsonDocument::fromJson(linhaLida).object().value(QStringLiteral("motivo")).toString();
        separado.motivo = !motivo.isEmpty() ? motivo : !ilegivel.isEmpty() ? ilegivel : QStringLiteral("recusado pelo banco de dados");
        lidos.append(separado);
    }
    return lidos;
}

void TDiarioProducao::manterSeparados(const QList<Separado> &restantes) const
{
    const QString separado = m_caminho + QStringLiteral(".separado");
    QByteArray texto;
    for (const Separado &s : restantes)
        texto += s.linha + '\n';
    substituir(separado, texto);
}
