#include "estacao_bench.h"

#include "bench_support.h"
#include "db/database.h"
#include "platform/operator_dialogs.h"
#include "station/thread_leitura.h"
#include "station/links/vinculo_servidor_esteira.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <libpq-fe.h>

namespace bench {

EstacaoBench::EstacaoBench(const QString &conninfo, PGconn *controle, quint16 portaImpressora, int caixasGravadas)
    : m_conn(conectar(conninfo))
{
    platform::setDialogHandler(platform::answerUnattended);
    m_primeira = escalar(controle, QStringLiteral("select coalesce(max(id_pre_etiqueta), 4999999) + 1 from talvo_pcp.pre_etiqueta "
                                                  "where id_pre_etiqueta between 5000000 and 7999999")).toLongLong();
    executar(controle, QStringLiteral(
        "insert into talvo_pcp.usuario_linha_producao (id_linha_producao, usuario) values (102, session_user) on conflict do nothing;"
        "update talvo_pcp.linha_producao set port_automatizacao = 0, imprime_etiqueta_erro = 0 where id_linha_producao = 102;"
        "update talvo_pcp.item_tabela_pcp set quantidade_produzir = 100000000;"
        "update talvo_pcp.parametro_balanca set porta_impressora_1 = 'tcp://127.0.0.1:%1' where estacao = 'ESTACAO-DEMO';"
        "insert into talvo_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, sequencial_produto, codigo_empresa, amostra, data_criacao) "
        "select %2 + n, 102, 1001, 1, 'N', current_date::timestamp from generate_series(0, %3) n")
                           .arg(portaImpressora)
                           .arg(m_primeira)
                           .arg(caixasGravadas));

    qputenv("ClientName", "ESTACAO-DEMO");
    m_modulo = std::make_unique<TDataModule_Library>(DeploymentSettings{});
    DataModule_Library = m_modulo.get();
    m_modulo->Database1.bindHandle(m_conn);
    m_estado = std::make_unique<TEstadoEstacao>();
    m_estado->estacao = QStringLiteral("ESTACAO-DEMO");
    m_estado->dataProducao = QDate::currentDate();
    m_estado->AbrirLinhas();
    m_estado->AbrirConfiguracaoDaLinha(102);
    m_thread = new TThreadLeitura(*m_estado);
    m_thread->LimparVariaveis();
    m_thread->parametros.utiliza_rendimento = 0;
    m_thread->start();
}

EstacaoBench::~EstacaoBench()
{
    m_thread->pedirParada();
    // The thread may hand work to this (user-interface) thread while it ends.
    QEventLoop espera;
    QObject::connect(m_thread, &QThread::finished, &espera, &QEventLoop::quit);
    if (!m_thread->isFinished())
        espera.exec();
    m_thread->wait();
    delete m_thread;
    QCoreApplication::processEvents();
    m_estado.reset();
    DataModule_Library = nullptr;
    m_modulo.reset();
    PQfinish(m_conn);
}

quint16 EstacaoBench::portaEsteira() const
{
    return qobject_cast<TVinculoServidorEsteira *>(m_thread->vinculo())->portaEscuta();
}

quint64 EstacaoBench::instrucoes() const
{
    return m_modulo->Database1.connection()->statementCount();
}

} // namespace bench
