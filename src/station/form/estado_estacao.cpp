#include "station/form/estado_estacao.h"

#include "db/database.h"
#include "db/prepared_statement_scope.h"
#include "devices/parametrizacao_periferico_sql.h"
#include "labels/ultima_etiqueta.h"
#include "platform/exception_guard.h"
#include "platform/step_trace.h"
#include "station/form/consultas_formulario.h"
#include "station/log/grade_producao.h"
#include "station/log/registro_sistema.h"

#include <QDateTime>
#include <QScopeGuard>
#include <cstdio>

TEstadoEstacao::TEstadoEstacao(QObject *parent) : QObject(parent)
{
    prepararQ_Empresa(Q_Empresa);
    prepararQ_ValidaTodasLinhas(Q_ValidaTodasLinhasAplipack, QStringLiteral("Aplipack"));
    prepararQ_ValidaTodasLinhas(Q_ValidaTodasLinhasTorfresma, QStringLiteral("Torfresma"));
    prepararQ_ValidaTodasLinhas(Q_ValidaTodasLinhasWRAutomacao, QStringLiteral("WR Automação"));
    prepararQ_Parametros(Q_Parametros);
    PrepararParametrosProducao(Q_ParametrosProducao);
    prepararQ_Processo(Q_Processo);
    connect(&TUltimaEtiqueta::instancia(), &TUltimaEtiqueta::registrada, this, &TEstadoEstacao::etiquetaImpressa);
    m_registrosNovosAgendados.setSingleShot(true);
    m_registrosNovosAgendados.setInterval(200);
    connect(&m_registrosNovosAgendados, &QTimer::timeout, this, [this] { platform::guarded([this] { atualizarAposCaixa(); }); });
}

TEstadoEstacao::~TEstadoEstacao() = default;

void TEstadoEstacao::AbrirLinhas()
{
    Q_Empresa.open();
    Q_ValidaTodasLinhasAplipack.open();
    Q_ValidaTodasLinhasTorfresma.open();
    Q_ValidaTodasLinhasWRAutomacao.open();
}

bool TEstadoEstacao::SelecionarLinha(int idLinhaProducao)
{
    for (int row = 0; row < Q_Empresa.recordCount(); ++row) {
        Q_Empresa.moveTo(row);
        if (Q_Empresa.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asInteger() == idLinhaProducao) {
            m_linhaMonitor = idLinhaProducao;
            return true;
        }
    }
    Q_Empresa.first();
    return false;
}

void TEstadoEstacao::AbrirParametros(double codigoEmpresa)
{
    Q_Parametros.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresa);
    Q_Parametros.open();
}

void TEstadoEstacao::AbrirParametrosProducao(double codigoEmpresa)
{
    Q_ParametrosProducao.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(codigoEmpresa);
    Q_ParametrosProducao.paramByName(QStringLiteral("NOME_ESTACAO")).setAsString(estacao);
    Q_ParametrosProducao.open();
}

void TEstadoEstacao::AbrirProcessos(double idLinhaProducao)
{
    Q_Processo.paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setAsFloat(idLinhaProducao);
    Q_Processo.open();
}

bool TEstadoEstacao::AbrirConfiguracaoDaLinha(int idLinhaProducao)
{
    const bool encontrada = SelecionarLinha(idLinhaProducao);
    AbrirProcessos(idLinhaProducao);
    const double empresa = Q_Empresa.fieldByName(QStringLiteral("codigo_empresa")).asFloat();
    AbrirParametros(empresa);
    AbrirParametrosProducao(empresa);
    return encontrada;
}

namespace {

// Log ids come from one sequence shared by every station; a row another
// station committed a moment late may carry an id just below the newest
// one seen, so a refresh after a box reads again this many ids back (more
// than the stations of a plant can hold uncommitted at once).
constexpr qint64 idsRelidos = 32;

} // namespace

double TEstadoEstacao::linhaDaGrade() const
{
    return Q_Empresa.isEmpty() ? 0 : Q_Empresa.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asFloat();
}

void TEstadoEstacao::abrirMainTable(double linha, std::optional<qint64> desde)
{
    prepararMainTable(MainTable, linha == 0, desde.has_value());
    MainTable.paramByName(QStringLiteral("data_criacao")).setAsDate(dataProducao);
    if (linha != 0)
        MainTable.paramByName(QStringLiteral("id_linha_producao")).setAsFloat(linha);
    if (desde) {
        MainTable.paramByName(QStringLiteral("desde")).setAsInteger(*desde);
        QStringList pendentes;
        for (const qint64 id : std::as_const(m_segundasViasPendentes))
            pendentes.append(QString::number(id));
        MainTable.paramByName(QStringLiteral("pendentes")).setAsString(pendentes.join(QLatin1Char(',')));
    } else {
        m_segundasViasPendentes.clear();
    }
    MainTable.open();
    for (MainTable.first(); !MainTable.eof(); MainTable.next()) {
        const qint64 id = MainTable.fieldByName(QStringLiteral("id_producao_automatica")).asInteger();
        m_registroMaisNovo = std::max(m_registroMaisNovo, id);
        const QString mensagem = MainTable.fieldByName(QStringLiteral("mensagem")).asString();
        if (mensagem.startsWith(QLatin1String("ERROR_9992")) || mensagem == SegundaViaIncerta)
            m_segundasViasPendentes.insert(id);
        else
            m_segundasViasPendentes.remove(id);
    }
    MainTable.first();
}

void TEstadoEstacao::AtualizarRegistros()
{
    const db::PreparedStatementScope porCaixa;
    MainTable.close();
    const double linha = linhaDaGrade();
    m_registroMaisNovo = 0;
    abrirMainTable(linha, std::nullopt);
    m_dataCarregada = dataProducao;
    m_linhaCarregada = linha;
    emit registrosAtualizados();
}

void TEstadoEstacao::AtualizarRegistrosNovos()
{
    const double linha = linhaDaGrade();
    if (dataProducao != m_dataCarregada || linha != m_linhaCarregada) {
        AtualizarRegistros();
        return;
    }
    // Planned anew with the actual id at each call: a plan kept for any id
    // reads the whole day of the line through the date index.
    MainTable.close();
    const qint64 desde = std::max<qint64>(m_registroMaisNovo - idsRelidos, 0);
    abrirMainTable(linha, desde);
    emit registrosNovos(desde);
}

void TEstadoEstacao::atualizarAposCaixa()
{
    platform::traceStep("grade");
    const auto fim = qScopeGuard([] { platform::traceStep("grade_fim"); });
    try {
        AtualizarRegistrosNovos();
    } catch (const std::exception &e) {
        // The run recovers a lost connection by itself and its status line
        // says so; the grid catches up once the connection is back.
        if (!db::registry::get(MainTable.databaseName()).connection()->isBroken())
            throw;
        Monitoragem(QStringLiteral("Registros não atualizados, sem conexão com o banco de dados: ") +
                    QString::fromUtf8(e.what()));
    }
}

void TEstadoEstacao::agendarRegistrosNovos()
{
    // Not restarted by later boxes: a steady stream still sees its rows.
    if (!m_registrosNovosAgendados.isActive())
        m_registrosNovosAgendados.start();
}

void TEstadoEstacao::pedirRegistrosNovos()
{
    QMetaObject::invokeMethod(this, &TEstadoEstacao::agendarRegistrosNovos, Qt::QueuedConnection);
}

void TEstadoEstacao::Monitoragem(const QString &FMsg)
{
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss:zzz")) +
                         QStringLiteral(": ") + FMsg;
    if (qEnvironmentVariableIsSet("TALVO_ECHO_MONITOR")) {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    }
    RegistrarNoSistema(estacao, m_linhaMonitor, FMsg);
    QMetaObject::invokeMethod(this, [this, line] { emit monitorLine(line); }, Qt::QueuedConnection);
}

void TEstadoEstacao::setStatus(const QString &text)
{
    QMetaObject::invokeMethod(this, [this, text] { emit statusChanged(text); }, Qt::QueuedConnection);
}
