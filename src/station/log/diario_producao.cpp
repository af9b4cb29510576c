#include "station/log/diario_producao.h"

#include "station/log/arquivo_estado.h"
#include "station/log/identidade_caixa.h"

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
    if (r.instanteSemHora) {
        objeto.insert(QStringLiteral("instante_boot"), QString::fromLatin1(r.instanteSemHora->boot));
        objeto.insert(QStringLiteral("instante_ms"), double(r.instanteSemHora->ms));
    }
    return QJsonDocument(objeto).toJson(QJsonDocument::Compact) + '\n';
}

// A journal of another line, or an old shared one, while it is being taken.
const QString SufixoTomado = QStringLiteral(".tomado-");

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
    // A moment that cannot be read leaves the row on the station's time.
    const QJsonValue boot = o.value(QStringLiteral("instante_boot"));
    const QJsonValue ms = o.value(QStringLiteral("instante_ms"));
    if (boot.isString() && ms.isDouble())
        r.instanteSemHora = InstanteMonotonico{boot.toString().toLatin1(), qint64(ms.toDouble())};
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

// True when the file ends with a line end (or is empty): a fragment left by
// a crash, or by a cut-back that failed, must not take the next line in.
bool terminaEmLinha(int fd, off_t tamanho)
{
    char ultimo = '\n';
    return tamanho == 0 || (::pread(fd, &ultimo, 1, tamanho - 1) == 1 && ultimo == '\n');
}

// Appends whole lines to a file of the journal (created when missing) and
// syncs them. A write that fails part-way is cut back to where the file
// ended, so no two lines are ever joined; throws with the system's reason.
void acrescentarLinhas(const QString &caminho, QByteArray texto)
{
    const int fd = abrirParaAcrescentar(caminho);
    struct stat estado {};
    if (::fstat(fd, &estado) != 0) {
        const int erro = errno;
        ::close(fd);
        falharSistema(caminho, "abrir", erro);
    }
    const off_t antes = estado.st_size;
    if (!terminaEmLinha(fd, antes))
        texto.prepend('\n');
    int erro = gravarTudo(fd, texto);
    if (erro == 0)
        erro = arquivo_estado::sincronizar(fd);
    if (erro != 0 && ::ftruncate(fd, antes) == 0)
        (void)arquivo_estado::sincronizar(fd);
    ::close(fd);
    if (erro != 0)
        falharSistema(caminho, "gravar", erro);
}

void guardarSeparado(const QString &caminho, const QByteArray &texto)
{
    acrescentarLinhas(caminho + QStringLiteral(".separado"), texto);
}

// Replaces the journal's content at once: a crash leaves either the old
// journal or the new one. The new file is made afresh, so a link left in
// its place is never written through, and only a regular journal (or none)
// is replaced. A new file that cannot be written whole is removed again, so
// a full disk keeps its room.
void substituir(const QString &caminho, const QByteArray &texto)
{
    const QString novo = caminho + QStringLiteral(".novo");
    if (const int erro = arquivo_estado::remover(novo); erro != 0 && erro != ENOENT)
        falharSistema(novo, "gravar", erro);
    const int fd = abrirOuFalhar(novo, O_WRONLY | O_CREAT | O_EXCL, "gravar");
    int erro = gravarTudo(fd, texto);
    ::close(fd);
    struct stat alvo {};
    if (erro == 0 && ::lstat(QFile::encodeName(caminho).constData(), &alvo) == 0 && !S_ISREG(alvo.st_mode))
        erro = S_ISLNK(alvo.st_mode) ? ELOOP : EINVAL;
    if (erro == 0)
        erro = arquivo_estado::renomear(novo, caminho);
    if (erro != 0) {
        (void)arquivo_estado::remover(novo);
        falharSistema(caminho, "gravar", erro);
    }
}

// The lines of a journal kept before boxes had an identity, each given the
// identity of its text and place; lines that cannot be read stay as they
// are, to be set aside like any other.
QByteArray comIdentidadesDerivadas(const QByteArray &texto)
{
    QByteArray resultado;
    const QList<QByteArray> linhas = texto.split('\n');
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QByteArray lida = linhas[i].trimmed();
        if (lida.isEmpty())
            continue;
        QJsonObject objeto = QJsonDocument::fromJson(lida).object();
        if (objeto.isEmpty() || objeto.contains(QStringLiteral("id_caixa"))) {
            resultado += lida + '\n';
            continue;
        }
        objeto.insert(QStringLiteral("id_caixa"), identidadeDeLinhaAntiga(i, lida).toString(QUuid::WithoutBraces));
        resultado += QJsonDocument(objeto).toJson(QJsonDocument::Compact) + '\n';
    }
    return resultado;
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

QStringList TDiarioProducao::diariosDaMesmaEstacao(const QString &caminho)
{
    // The name ends in "-linha<digits>.diario"; the station's own part never
    // holds "-linha" followed by digits and the end, as it is encoded.
    const QFileInfo arquivo(caminho);
    const QString nome = arquivo.fileName();
    const QString comeco = nome.left(nome.lastIndexOf(QStringLiteral("-linha")) + 6);
    const QDir pasta = arquivo.dir();
    QStringList diarios;
    for (const QString &outro : pasta.entryList({comeco + QStringLiteral("*.diario")}, QDir::Files, QDir::Name)) {
        bool numero = false;
        outro.mid(comeco.size()).chopped(QStringLiteral(".diario").size()).toInt(&numero);
        if (numero)
            diarios.append(pasta.filePath(outro));
    }
    return diarios;
}

int TDiarioProducao::adotarDiarioAntigo()
{
    return tomar(QFileInfo(m_caminho).dir().filePath(QStringLiteral("producao_automatica.diario")), m_caminho + QStringLiteral(".antigo"));
}

int TDiarioProducao::adotarOutraLinha(const QString &outro)
{
    return tomar(outro, m_caminho + SufixoTomado + QFileInfo(outro).fileName());
}

QStringList TDiarioProducao::outrasLinhasPorTomar() const
{
    const QFileInfo arquivo(m_caminho);
    QStringList outros;
    const QString comeco = arquivo.fileName() + SufixoTomado;
    for (const QString &tomado : arquivo.dir().entryList({comeco + QLatin1Char('*')}, QDir::Files | QDir::System, QDir::Name))
        outros.append(arquivo.dir().filePath(tomado.mid(comeco.size())));
    return outros;
}

int TDiarioProducao::tomar(const QString &origem, const QString &tomado)
{
    // Appends the rows of the taken file, then removes it. Its rows get the
    // identities of their text and place: a file taken again after a crash
    // between the two steps writes none of them twice.
    const auto terminar = [&] {
        try {
            const QByteArray texto = comIdentidadesDerivadas(conteudo(tomado));
            if (!texto.isEmpty())
                acrescentarLinhas(m_caminho, texto);
            if (const int erro = arquivo_estado::remover(tomado); erro != 0 && erro != ENOENT)
                falharSistema(tomado, "remover", erro);
            return linhasComTexto(texto);
        } catch (const std::exception &e) {
            throw std::runtime_error(QStringLiteral("%1 - o diário tomado fica em \"%2\" e é tomado de novo no próximo início.")
                                         .arg(QString::fromUtf8(e.what()), tomado)
                                         .toStdString());
        }
    };
    // One a crash left half taken is finished first: the rename must not
    // put another file in its place.
    int tomados = QFileInfo::exists(tomado) ? terminar() : 0;
    // The rename decides which of several stations starting at once takes
    // the file.
    if (const int erro = arquivo_estado::renomear(origem, tomado); erro == ENOENT)
        return tomados;
    else if (erro != 0)
        throw std::runtime_error(QStringLiteral("Não foi possível tomar o diário \"%1\": %2 - fica onde está.")
                                     .arg(origem, arquivo_estado::motivo(erro))
                                     .toStdString());
    return tomados + terminar();
}

void TDiarioProducao::acrescentar(const RegistroProducaoAutomatica &registro)
{
    acrescentarLinhas(m_caminho, linha(registro));
}

QList<RegistroProducaoAutomatica> TDiarioProducao::registros(QStringList &separadas, QString &naoSeparadas) const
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
        try {
            guardarSeparado(m_caminho, aParte);
            // Set aside once: the journal keeps only the rows still to write.
            substituir(m_caminho, mantidas);
        } catch (const std::exception &e) {
            // Kept where they are: the rows that can be read still go to the
            // database, and the lines are set aside once there is room. A
            // crash between the two steps sets them aside twice, which
            // loses nothing.
            naoSeparadas = QString::fromUtf8(e.what());
        }
    }
    return lidos;
}

int TDiarioProducao::quantidade(QString *ilegivel) const
{
    try {
        return linhasComTexto(conteudo(m_caminho));
    } catch (const std::exception &e) {
        if (ilegivel)
            *ilegivel = QString::fromUtf8(e.what());
        return 0;
    }
}

void TDiarioProducao::esvaziar()
{
    const int fd = abrirOuFalhar(m_caminho, O_WRONLY, "esvaziar", true);
    if (fd < 0)
        return;
    const int erro = ::ftruncate(fd, 0) != 0 ? errno : arquivo_estado::sincronizar(fd);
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
