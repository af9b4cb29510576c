// Second copies of boxes of the Torfresma line 102 whose first label failed
// (the printer refused them): each test first records its own boxes that
// way, then plays the printer of the reprint itself, as a loopback listener
// or a file. A second copy is claimed, printed with nothing of the database
// held, then marked; what went wrong between the bytes and the mark leaves
// it uncertain, for a supervisor to release or confirm.
#include "../esteira_torfresma.h"
#include "../estacao_teste.h"
#include "../porta_recusada.h"
#include "db/database.h"
#include "db/query.h"
#include "labels/segunda_via.h"
#include "station/form/reimpressao_etiquetas.h"
#include "station/box/mensagens_erro.h"
#include "support/test_database.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <atomic>
#include <future>
#include <sys/ioctl.h>

namespace {

using R = ReimpressaoCaixa::Resultado;

// A printer that takes the connection and never reads: its receive buffer
// is kept small, so a large label stalls in the middle.
class ImpressoraParada {
public:
    ImpressoraParada()
    {
        m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
        const int buffer = 4096;
        ::setsockopt(m_escuta, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t tamanho = sizeof endereco;
        if (::bind(m_escuta, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco) != 0 || ::listen(m_escuta, 1) != 0
            || ::getsockname(m_escuta, reinterpret_cast<sockaddr *>(&endereco), &tamanho) != 0)
            throw std::runtime_error(std::strerror(errno));
        m_url = QStringLiteral("tcp://127.0.0.1:%1").arg(ntohs(endereco.sin_port));
    }
    ~ImpressoraParada()
    {
        if (m_conexao >= 0)
            ::close(m_conexao);
        ::close(m_escuta);
    }
    ImpressoraParada(const ImpressoraParada &) = delete;
    ImpressoraParada &operator=(const ImpressoraParada &) = delete;
    const QString &url() const { return m_url; }

    // Bytes of a label waiting unread in the printer.
    int pendentes()
    {
        if (m_conexao < 0)
            m_conexao = ::accept4(m_escuta, nullptr, nullptr, SOCK_NONBLOCK);
        int n = 0;
        return m_conexao >= 0 && ::ioctl(m_conexao, FIONREAD, &n) == 0 ? n : 0;
    }

private:
    int m_escuta = -1;
    int m_conexao = -1;
    QString m_url;
};

class SegundaVia : public EsteiraTorfresma {
protected:
    // Records `quantas` boxes from pre-label `primeira` on, while the printer
    // refuses their labels; returns them as offered for a second copy.
    QList<EtiquetaComFalha> caixasSemEtiqueta(int primeira, int quantas)
    {
        fixture.exec(QStringLiteral("insert into talvo_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, codigo_empresa, amostra, data_criacao) "
                                    "select n, 'TOR' || lpad((n - 1020000)::text, 4, '0'), 102, 1001, 1, 'N', current_date from generate_series(%1, %2) n on conflict do nothing")
                         .arg(primeira)
                         .arg(primeira + quantas - 1));
        {
            const PortaRecusada recusada;
            iniciar(recusada.url());
            for (int n = primeira; n < primeira + quantas; ++n) {
                enviar(caixa("101", QByteArray::number(n).constData()));
                EXPECT_EQ(aguardarResposta(), QStringLiteral("400: ") + mensagens_erro::ERROR_9992);
            }
            parar();
        }
        QList<EtiquetaComFalha> oferecidas;
        for (const EtiquetaComFalha &e : EtiquetasComFalha(QDate::currentDate(), 102)) {
            const int preEtiqueta = fixture.scalar(QStringLiteral("select id_pre_etiqueta from talvo_pcp.producao_automatica where id_producao_automatica = %1")
                                                       .arg(e.idProducaoAutomatica))
                                        .toInt();
            if (preEtiqueta >= primeira && preEtiqueta < primeira + quantas)
                oferecidas.append(e);
        }
        return oferecidas;
    }
    // The station reprints on `porta`.
    void imprimirEm(TEstadoEstacao &estacao, const QString &porta)
    {
        fixture.exec(QStringLiteral("update talvo_pcp.parametro_balanca set porta_impressora_1 = '%1' where estacao = 'ESTACAO-DEMO'").arg(porta));
        ASSERT_NO_FATAL_FAILURE(abrirEstacaoDemo(estacao, 102));
    }
    QString estadoDe(qint64 lote)
    {
        return fixture.scalar(QStringLiteral("select segunda_via from talvo_pcp.lote_entrada where id_lote_entrada = %1").arg(lote));
    }
    static bool contem(const QList<EtiquetaComFalha> &lista, qint64 lote)
    {
        return std::any_of(lista.begin(), lista.end(), [lote](const EtiquetaComFalha &e) { return e.idLoteEntrada == lote; });
    }
    static QByteArray conteudo(const QString &arquivo)
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    testsupport::Connection fixture;
};

// The printer takes the label and, before the copy is marked, the station's
// database session is ended from another connection (an administrator, an
// idle timeout, a failover): the label printed once, the box is uncertain and
// no later run prints it again; a supervisor's release offers it again.
TEST_F(SegundaVia, SessaoPerdidaDepoisDaImpressaoDeixaACopiaIncerta)
{
    const QList<EtiquetaComFalha> oferecida = caixasSemEtiqueta(1020061, 1);
    ASSERT_EQ(oferecida.size(), 1);
    const qint64 lote = oferecida[0].idLoteEntrada;

    db::Query pid;
    pid.addLine(QStringLiteral("select pg_backend_pid() pid"));
    pid.open();
    const qint64 sessao = pid.fieldByName(QStringLiteral("pid")).asInteger();

    QTcpServer impressora;
    ASSERT_TRUE(impressora.listen(QHostAddress::LocalHost, 0));
    QByteArray recebido;
    int conexoes = 0;
    QObject::connect(&impressora, &QTcpServer::newConnection, [&] {
        QTcpSocket *socket = impressora.nextPendingConnection();
        ++conexoes;
        QObject::connect(socket, &QTcpSocket::readyRead, [&, socket] {
            recebido += socket->readAll();
            if (!recebido.contains("^XZ") || socket->property("encerrou").toBool())
                return;
            socket->setProperty("encerrou", true);
            fixture.exec(QStringLiteral("select pg_terminate_backend(%1)").arg(sessao));
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return fixture.scalar(QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(sessao)) == QLatin1String("0");
            }, 10000));
            socket->disconnectFromHost();
        });
    });
    ASSERT_NO_FATAL_FAILURE(imprimirEm(estado, QStringLiteral("tcp://127.0.0.1:%1").arg(impressora.serverPort())));

    const ResultadoReimpressao primeira = ReimprimirEtiquetas(estado, oferecida);
    ASSERT_EQ(primeira.caixas.size(), 1);
    EXPECT_EQ(primeira.caixas[0].resultado, R::Incerta) << qPrintable(primeira.caixas[0].motivo);
    EXPECT_EQ(recebido.count("^XA"), 1);

    // The station's session comes back, as after a reconnection.
    db::registry::get(QStringLiteral("Data_Base")).connection()->reset();
    const QString estado2 = estadoDe(lote);
    EXPECT_TRUE(estado2 == QLatin1String("2") || estado2 == QLatin1String("3")) << qPrintable(estado2);
    EXPECT_TRUE(contem(EtiquetasIncertas(QDate::currentDate(), 102), lote));
    EXPECT_FALSE(contem(EtiquetasComFalha(QDate::currentDate(), 102), lote));

    // Never printed again on its own.
    const ResultadoReimpressao segunda = ReimprimirEtiquetas(estado, oferecida);
    ASSERT_EQ(segunda.caixas.size(), 1);
    EXPECT_EQ(segunda.caixas[0].resultado, R::Indisponivel);
    EXPECT_EQ(conexoes, 1);

    // The supervisor says it did not come out: offered again, once.
    EXPECT_TRUE(DecidirSegundaViaIncerta(estado, lote, DecisaoIncerta::Liberar));
    EXPECT_FALSE(DecidirSegundaViaIncerta(estado, lote, DecisaoIncerta::Liberar));
    EXPECT_EQ(estadoDe(lote), QStringLiteral("0"));
    EXPECT_TRUE(contem(EtiquetasComFalha(QDate::currentDate(), 102), lote));
    EXPECT_FALSE(contem(EtiquetasIncertas(QDate::currentDate(), 102), lote));
}

// A printer that takes the connection and stops reading in the middle of a
// large label. While the reprint waits on it: another station updates the
// layout's last-use date without waiting for a lock, a second claim of the
// box is refused at once, and the running line in the same process records
// its box. The copy ends uncertain (part of the label left), not offered.
TEST_F(SegundaVia, ImpressoraParadaNaoSeguraOBancoNemALinha)
{
    const QList<EtiquetaComFalha> oferecida = caixasSemEtiqueta(1020071, 1);
    ASSERT_EQ(oferecida.size(), 1);
    const qint64 lote = oferecida[0].idLoteEntrada;
    const QString layout = fixture.scalar(QStringLiteral("select (pedido::json->>'idLayoutImpressao')::numeric::int from talvo_pcp.pedido_etiqueta_caixa where id_lote_entrada = %1").arg(lote));
    ASSERT_FALSE(layout.isEmpty());
    // Far more than the sockets between the station and the printer hold.
    fixture.exec(QStringLiteral("update talvo_ven.layout_exp set layout_etiqueta = replace(layout_etiqueta, '^XZ', repeat('^FX' || repeat('x', 1000) || chr(10), 8000) || '^XZ'), "
                                "layout_etiqueta_300dpi = replace(layout_etiqueta_300dpi, '^XZ', repeat('^FX' || repeat('x', 1000) || chr(10), 8000) || '^XZ') "
                                "where id_layout_exp = %1").arg(layout));

    ImpressoraParada impressora;
    TEstadoEstacao supervisor;
    ASSERT_NO_FATAL_FAILURE(imprimirEm(supervisor, impressora.url()));
    std::atomic_bool terminou{false};
    auto reimpressao = std::async(std::launch::async, [&] {
        ResultadoReimpressao r = ReimprimirEtiquetas(supervisor, oferecida);
        terminou = true;
        return r;
    });
    // Generators are released on this thread: keep its events running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return impressora.pendentes() > 0 || terminou; }, 30000));
    ASSERT_FALSE(terminou) << "the label went through: the printer did not stall it";
    EXPECT_EQ(estadoDe(lote), QStringLiteral("2"));

    // No row of the layout is locked while the label hangs.
    testsupport::Connection outraEstacao;
    outraEstacao.exec(QStringLiteral("set lock_timeout = '1s'; update talvo_ven.layout_exp set data_utilizacao = sysdate() where id_layout_exp = %1").arg(layout));
    // Another run's claim of the box is refused without waiting for the printer.
    EXPECT_FALSE(segunda_via::Reservar(lote));
    EXPECT_FALSE(terminou);

    // The running line records its box meanwhile.
    fixture.exec(QStringLiteral("insert into talvo_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, codigo_empresa, amostra, data_criacao) "
                                "values (1020075, 'TOR0075', 102, 1001, 1, 'N', current_date) on conflict do nothing"));
    const int antes = log().size();
    iniciar(pasta.filePath(QStringLiteral("linha.zpl")));
    enviar(caixa("101", "1020075"));
    const QList<LinhaProducao> linhas = aguardarLog(antes + 1).mid(antes);
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_EQ(linhas[0].mensagem, mensagens_erro::GeradoLoteEntrada);
    EXPECT_FALSE(terminou) << "the box was recorded only after the reprint ended";

    ASSERT_TRUE(QTest::qWaitFor([&] { return terminou.load(); }, 60000));
    const ResultadoReimpressao resultado = reimpressao.get();
    ASSERT_EQ(resultado.caixas.size(), 1);
    EXPECT_EQ(resultado.caixas[0].resultado, R::Incerta) << qPrintable(resultado.caixas[0].motivo);
    EXPECT_EQ(estadoDe(lote), QStringLiteral("3"));
    EXPECT_FALSE(contem(EtiquetasComFalha(QDate::currentDate(), 102), lote));
    EXPECT_EQ(aguardarResposta(), QStringLiteral("200: Transação OK"));
}

// The layout's last-use date cannot be written (a trigger refusing it, as a
// full disk would): a first label that left counts as printed (no
// ERROR_9992, one label), and so does a second copy (marked printed).
TEST_F(SegundaVia, ErroDoBancoDepoisDoEnvioNaoDesfazAEtiqueta)
{
    const QList<EtiquetaComFalha> oferecida = caixasSemEtiqueta(1020065, 1);
    ASSERT_EQ(oferecida.size(), 1);
    fixture.exec(QStringLiteral("insert into talvo_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, codigo_empresa, amostra, data_criacao) "
                                "values (1020066, 'TOR0066', 102, 1001, 1, 'N', current_date) on conflict do nothing;"
                                "create function talvo_ven.teste_recusa_uso_layout() returns trigger language plpgsql as "
                                "$$ begin raise exception 'could not extend file: No space left on device'; end $$;"
                                "create trigger teste_recusa_uso_layout before update on talvo_ven.layout_exp "
                                "for each row execute function talvo_ven.teste_recusa_uso_layout()"));
    struct Remover {
        testsupport::Connection &fixture;
        ~Remover() { fixture.exec(QStringLiteral("drop trigger teste_recusa_uso_layout on talvo_ven.layout_exp; drop function talvo_ven.teste_recusa_uso_layout()")); }
    } remover{fixture};

    const QString primeira = pasta.filePath(QStringLiteral("primeira.zpl"));
    const int antes = log().size();
    iniciar(primeira);
    enviar(caixa("101", "1020066"));
    EXPECT_EQ(aguardarResposta(), QStringLiteral("200: Transação OK"));
    parar();
    const QList<LinhaProducao> linhas = log().mid(antes);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].mensagem, mensagens_erro::GeradoLoteEntrada);
    EXPECT_EQ(conteudo(primeira).count("^XA"), 1);

    const QString segunda = pasta.filePath(QStringLiteral("segunda.zpl"));
    ASSERT_NO_FATAL_FAILURE(imprimirEm(estado, segunda));
    const ResultadoReimpressao resultado = ReimprimirEtiquetas(estado, oferecida);
    ASSERT_EQ(resultado.caixas.size(), 1);
    EXPECT_EQ(resultado.caixas[0].resultado, R::Impressa) << qPrintable(resultado.caixas[0].motivo);
    EXPECT_EQ(estadoDe(oferecida[0].idLoteEntrada), QStringLiteral("1"));
    EXPECT_EQ(conteudo(segunda).count("^XA"), 1);
}

// The kept label request holds only while it is true: a lot entry whose
// weight was corrected prints the corrected weight (and its request goes
// with the printed copy); a request naming a layout deleted since prints
// with the box's current one; a cancelled or deleted lot entry leaves no
// request.
TEST_F(SegundaVia, PedidoGuardadoSegueOLoteEntrada)
{
    const QList<EtiquetaComFalha> oferecidas = caixasSemEtiqueta(1020081, 4);
    ASSERT_EQ(oferecidas.size(), 4);
    const qint64 corrigido = oferecidas[0].idLoteEntrada, cancelado = oferecidas[1].idLoteEntrada,
                 excluido = oferecidas[2].idLoteEntrada, semLayout = oferecidas[3].idLoteEntrada;
    const auto pedidos = [&](qint64 lote) {
        return fixture.scalar(QStringLiteral("select count(*) from talvo_pcp.pedido_etiqueta_caixa where id_lote_entrada = %1").arg(lote));
    };
    for (qint64 lote : {corrigido, cancelado, excluido, semLayout})
        ASSERT_EQ(pedidos(lote), QStringLiteral("1"));

    fixture.exec(QStringLiteral("update talvo_pcp.lote_entrada set peso = 14.321 where id_lote_entrada = %1").arg(corrigido));
    const QString impressora = pasta.filePath(QStringLiteral("impressora.zpl"));
    ASSERT_NO_FATAL_FAILURE(imprimirEm(estado, impressora));
    ASSERT_EQ(ReimprimirEtiquetas(estado, {oferecidas[0]}).contar(R::Impressa), 1);
    const QByteArray etiqueta = conteudo(impressora);
    EXPECT_TRUE(etiqueta.contains("Peso liquido: 14.321 kg")) << etiqueta.constData();
    EXPECT_EQ(pedidos(corrigido), QStringLiteral("0"));

    fixture.exec(QStringLiteral("update talvo_pcp.pedido_etiqueta_caixa set pedido = jsonb_set(pedido::jsonb, '{idLayoutImpressao}', '99')::text "
                                "where id_lote_entrada = %1").arg(semLayout));
    ASSERT_EQ(ReimprimirEtiquetas(estado, {oferecidas[3]}).contar(R::Impressa), 1);
    const QString numero = fixture.scalar(QStringLiteral("select numero_caixa from talvo_pcp.lote_entrada where id_lote_entrada = %1").arg(semLayout));
    EXPECT_EQ(conteudo(impressora).count(QByteArray("Caixa: ") + numero.toLatin1()), 1);

    fixture.exec(QStringLiteral("update talvo_pcp.lote_entrada set cancelado = 1 where id_lote_entrada = %1").arg(cancelado));
    EXPECT_EQ(pedidos(cancelado), QStringLiteral("0"));
    fixture.exec(QStringLiteral("update talvo_pcp.producao_automatica set id_lote_entrada = null where id_lote_entrada = %1;"
                                "delete from talvo_pcp.lote_entrada where id_lote_entrada = %1").arg(excluido));
    EXPECT_EQ(pedidos(excluido), QStringLiteral("0"));
}

// A printer that refuses every label: the batch stops after three failures
// in a row and says how many labels are still offered; none is lost.
TEST_F(SegundaVia, LoteParaQuandoAImpressoraNaoResponde)
{
    const QList<EtiquetaComFalha> oferecidas = caixasSemEtiqueta(1020091, 5);
    ASSERT_EQ(oferecidas.size(), 5);
    const PortaRecusada recusada;
    ASSERT_NO_FATAL_FAILURE(imprimirEm(estado, recusada.url()));
    QStringList monitor;
    const QObject escuta;
    QObject::connect(&estado, &TEstadoEstacao::monitorLine, &escuta, [&](const QString &linha) { monitor.append(linha); });

    const ResultadoReimpressao resultado = ReimprimirEtiquetas(estado, oferecidas);
    EXPECT_EQ(resultado.contar(R::NaoImpressa), ResultadoReimpressao::FalhasSeguidasParaParar);
    EXPECT_EQ(resultado.naoTentadas, 5 - ResultadoReimpressao::FalhasSeguidasParaParar);
    EXPECT_EQ(resultado.aindaOferecidas(), 5);
    // Monitor lines reach the screen's thread through its event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return std::any_of(monitor.begin(), monitor.end(), [](const QString &linha) {
            return linha.endsWith(ResultadoReimpressao::ImpressoraNaoResponde.arg(5));
        });
    }, 5000)) << qPrintable(monitor.join(QLatin1Char('\n')));
    for (const EtiquetaComFalha &e : oferecidas) {
        EXPECT_EQ(estadoDe(e.idLoteEntrada), QStringLiteral("0"));
        EXPECT_TRUE(contem(EtiquetasComFalha(QDate::currentDate(), 102), e.idLoteEntrada));
    }
}

} // namespace
