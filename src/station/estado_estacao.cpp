#include "station/estado_estacao.h"

#include "db/prepared_statement_scope.h"
#include "devices/parametrizacao_periferico_sql.h"
#include "labels/ultima_etiqueta.h"
#include "station/consultas_formulario.h"

#include <QDateTime>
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
    prepararMainTable(MainTable);
    connect(&TUltimaEtiqueta::instancia(), &TUltimaEtiqueta::registrada, this, &TEstadoEstacao::etiquetaImpressa);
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
        if (Q_Empresa.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asInteger() == idLinhaProducao)
            return true;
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

void TEstadoEstacao::AtualizarRegistros()
{
    const db::PreparedStatementScope porCaixa;
    MainTable.close();
    MainTable.paramByName(QStringLiteral("data_criacao")).setAsDate(dataProducao);
    MainTable.paramByName(QStringLiteral("id_linha_producao"))
        .setAsFloat(Q_Empresa.isEmpty() ? 0 : Q_Empresa.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asFloat());
    MainTable.open();
    emit registrosAtualizados();
}

QString TEstadoEstacao::controleValor() const
{
    std::lock_guard lock(m_controleMutex);
    return m_controleValor;
}

void TEstadoEstacao::setControleValor(const QString &value)
{
    std::lock_guard lock(m_controleMutex);
    m_controleValor = value;
}

void TEstadoEstacao::Monitoragem(const QString &FMsg)
{
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss:zzz")) +
                         QStringLiteral(": ") + FMsg;
    if (qEnvironmentVariableIsSet("TALVO_ECHO_MONITOR")) {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    }
    QMetaObject::invokeMethod(this, [this, line] { emit monitorLine(line); }, Qt::QueuedConnection);
}

void TEstadoEstacao::setStatus(const QString &text)
{
    QMetaObject::invokeMethod(this, [this, text] { emit statusChanged(text); }, Qt::QueuedConnection);
}
