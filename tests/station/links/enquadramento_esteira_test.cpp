// The conveyor link on a network as a plant's behaves: box texts split over
// several segments or sent together, texts that are no box, bytes without
// end, a flood of connections and a controller that resends the box whose
// reply it lost. The test stands in the Torfresma controller of demo line
// 102 on loopback; every box uses a pre-label that does not exist, so each
// one is refused with ERROR_0004, answered "400: …" and, as the line asks,
// printed as one error label. What is no box at all is refused with
// ERROR_9999 and answered "500: …". After every case the run still runs.
#include "../esteira_torfresma.h"

#include "station/box/mensagens_erro.h"
#include "station/links/text_framer.h"
#include "station/links/vinculo_servidor_esteira.h"
#include "support/log_producao.h"

#include <QFile>
#include <QTest>
#include <random>

namespace {

using testsupport::LinhaProducao;

const QString recusaCaixa = QStringLiteral("400: ") + mensagens_erro::ERROR_0004;
const QString recusaTexto = QStringLiteral("500: ") + mensagens_erro::ERROR_9999 + QLatin1Char('-');

QList<QByteArray> emPedacos(const QByteArray &bytes, int pedacos)
{
    QList<QByteArray> saida;
    const qsizetype tamanho = (bytes.size() + pedacos - 1) / pedacos;
    for (qsizetype i = 0; i < bytes.size(); i += tamanho)
        saida << bytes.mid(i, tamanho);
    return saida;
}

class EnquadramentoEsteira : public EsteiraTorfresma {
protected:
    DeploymentSettings configuracao() const override
    {
        DeploymentSettings settings = EsteiraTorfresma::configuracao();
        // Long enough for a controller that sends one byte at a time below.
        settings.conveyorQuietGapMs = 2000;
        settings.conveyorIdleTimeoutS = idleTimeoutS;
        return settings;
    }

    void SetUp() override
    {
        EsteiraTorfresma::SetUp();
        impressora = pasta.filePath(QStringLiteral("impressora.zpl"));
        QObject::connect(&estado, &TEstadoEstacao::monitorLine, [this](const QString &linha) { monitor << linha; });
    }

    void iniciarLinha()
    {
        ASSERT_NO_FATAL_FAILURE(iniciar(impressora));
        conveyor->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    }

    TVinculoServidorEsteira &servidor() { return *qobject_cast<TVinculoServidorEsteira *>(thread->vinculo()); }

    std::unique_ptr<QTcpSocket> conectar()
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, servidor().portaEscuta());
        EXPECT_TRUE(socket->waitForConnected(5000));
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return socket;
    }

    // Each piece on its own write, a moment apart, so the station reads
    // them apart.
    void enviarEmPedacos(QTcpSocket &socket, const QList<QByteArray> &pedacos, int pausaMs = 10)
    {
        for (const QByteArray &p : pedacos) {
            socket.write(p);
            socket.flush();
            QTest::qWait(pausaMs);
        }
    }

    // The replies the conveyor has read so far, waiting (with a deadline)
    // until there are n.
    QStringList aguardarRespostas(QTcpSocket &socket, QByteArray &lidas, int n)
    {
        const auto separar = [&lidas] {
            QStringList respostas;
            const QString texto = QString::fromLatin1(lidas);
            static const QRegularExpression inicio(QStringLiteral("[245]00: "));
            qsizetype de = texto.indexOf(inicio);
            while (de >= 0) {
                const qsizetype ate = texto.indexOf(inicio, de + 1);
                respostas << texto.mid(de, ate < 0 ? -1 : ate - de);
                de = ate;
            }
            return respostas;
        };
        QTest::qWaitFor([&] {
            lidas += socket.readAll();
            return separar().size() >= n;
        }, 30000);
        return separar();
    }

    int etiquetas() const
    {
        QFile arquivo(impressora);
        return arquivo.open(QIODevice::ReadOnly) ? int(arquivo.readAll().count("^XA")) : 0;
    }

    bool executando() const { return thread && thread->isRunning() && !estado.vErroThread; }

    int idleTimeoutS = 900;
    QString impressora;
    QStringList monitor;
};

// Box n: pre-label 99000nn, which does not exist.
QByteArray caixaDesconhecida(int n)
{
    return testsupport::textoCaixa("101", QByteArray::number(9900000 + n), "05", "12345");
}

TEST_F(EnquadramentoEsteira, CadaTextoEhUmaLinhaUmaRespostaEUmaEtiquetaQualquerQueSejaOSegmento)
{
    ASSERT_NO_FATAL_FAILURE(iniciarLinha());
    const QByteArray longo = QByteArray(4000, '1') + 'g';
    const struct {
        const char *caso;
        QList<QByteArray> pedacos;
        int pausaMs;
        // The rows' box texts and messages (a message ending in "-" is
        // followed by the reason), and the start of each reply.
        QList<QPair<QByteArray, QString>> linhas;
        QStringList respostas;
    } casos[] = {
        {"one segment", {caixaDesconhecida(1)}, 10, {{caixaDesconhecida(1), mensagens_erro::ERROR_0004}}, {recusaCaixa}},
        {"two segments", emPedacos(caixaDesconhecida(2), 2), 10, {{caixaDesconhecida(2), mensagens_erro::ERROR_0004}}, {recusaCaixa}},
        {"three segments, as the plant's network cut them", {caixaDesconhecida(3).left(10), caixaDesconhecida(3).mid(10, 10), caixaDesconhecida(3).mid(20)}, 10,
         {{caixaDesconhecida(3), mensagens_erro::ERROR_0004}}, {recusaCaixa}},
        {"25 segments", emPedacos(caixaDesconhecida(4), 25), 10, {{caixaDesconhecida(4), mensagens_erro::ERROR_0004}}, {recusaCaixa}},
        {"one byte at a time", emPedacos(caixaDesconhecida(5), int(caixaDesconhecida(5).size())), 50,
         {{caixaDesconhecida(5), mensagens_erro::ERROR_0004}}, {recusaCaixa}},
        {"two texts in one segment", {caixaDesconhecida(6) + caixaDesconhecida(7)}, 10,
         {{caixaDesconhecida(6), mensagens_erro::ERROR_0004}, {caixaDesconhecida(7), mensagens_erro::ERROR_0004}}, {recusaCaixa, recusaCaixa}},
        {"five texts in one segment", {caixaDesconhecida(8) + caixaDesconhecida(9) + caixaDesconhecida(10) + caixaDesconhecida(11) + caixaDesconhecida(12)}, 10,
         {{caixaDesconhecida(8), mensagens_erro::ERROR_0004}, {caixaDesconhecida(9), mensagens_erro::ERROR_0004},
          {caixaDesconhecida(10), mensagens_erro::ERROR_0004}, {caixaDesconhecida(11), mensagens_erro::ERROR_0004},
          {caixaDesconhecida(12), mensagens_erro::ERROR_0004}},
         {recusaCaixa, recusaCaixa, recusaCaixa, recusaCaixa, recusaCaixa}},
        {"line ends around a text", {"\r\n" + caixaDesconhecida(13) + "\r\n", "\r\n"}, 10,
         {{caixaDesconhecida(13), mensagens_erro::ERROR_0004}}, {recusaCaixa}},
        {"a fragment and then quiet", {"0000001010"}, 10,
         {{"0000001010", mensagens_erro::ERROR_9999 + QLatin1Char('-')}}, {recusaTexto}},
        {"letters where the product is", {"ABCDEFGHI1020003R1005%12345g"}, 10,
         {{"ABCDEFGHI1020003R1005%12345g", mensagens_erro::ERROR_9999 + QStringLiteral("-'ABCDEFGHI' não é um número inteiro válido")}},
         {recusaTexto + QStringLiteral("'ABCDEFGHI' não é um número inteiro válido")}},
        {"a text of 4001 characters", emPedacos(longo, 7), 10,
         {{longo.left(4000), mensagens_erro::ERROR_9999 + QStringLiteral("-texto de 4001 caracteres, mais que os 4000 de uma caixa")}},
         {recusaTexto + QStringLiteral("texto de 4001 caracteres")}},
    };
    QByteArray lidas;
    int linhas = 0;
    int respostas = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        enviarEmPedacos(*conveyor, c.pedacos, c.pausaMs);
        linhas += int(c.linhas.size());
        respostas += int(c.respostas.size());
        const QList<LinhaProducao> log = aguardarLog(linhas);
        ASSERT_EQ(log.size(), linhas);
        for (qsizetype i = 0; i < c.linhas.size(); ++i) {
            const LinhaProducao &linha = log[linhas - c.linhas.size() + i];
            EXPECT_EQ(linha.stringPlc, QString::fromLatin1(c.linhas[i].first));
            if (c.linhas[i].second.endsWith(QLatin1Char('-')))
                EXPECT_TRUE(linha.mensagem.startsWith(c.linhas[i].second)) << qPrintable(linha.mensagem);
            else
                EXPECT_EQ(linha.mensagem, c.linhas[i].second);
        }
        const QStringList recebidas = aguardarRespostas(*conveyor, lidas, respostas);
        ASSERT_EQ(recebidas.size(), respostas) << lidas.constData();
        for (qsizetype i = 0; i < c.respostas.size(); ++i)
            EXPECT_TRUE(recebidas[respostas - c.respostas.size() + i].startsWith(c.respostas[i])) << qPrintable(recebidas.join('\n'));
        // One error label per refused text, as the line asks.
        EXPECT_TRUE(QTest::qWaitFor([&] { return etiquetas() >= linhas; }, 10000));
        EXPECT_EQ(etiquetas(), linhas);
        EXPECT_TRUE(executando());
    }
    EXPECT_EQ(aguardarLog(linhas).size(), linhas);
}

TEST_F(EnquadramentoEsteira, BytesAoAcasoSaoRecusadosTextoATextoEALinhaContinua)
{
    ASSERT_NO_FATAL_FAILURE(iniciarLinha());
    std::mt19937 gerador(29);
    QByteArray lixo;
    for (int i = 0; i < 2000; ++i)
        lixo += char(gerador() & 0xff);
    // They make the texts a framer makes of them byte by byte. Each text is
    // sent once the row of the one before is written, as a controller waits
    // for its replies: more texts waiting than a controller sends ahead
    // would close the connection.
    TextFramer framer(TextFramer::Protocol::Torfresma);
    QList<QByteArray> inteiros;
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < lixo.size(); ++i) {
        if (!framer.feed(lixo.mid(i, 1)).isEmpty()) {
            inteiros << lixo.mid(inicio, i + 1 - inicio);
            inicio = i + 1;
        }
    }
    const bool resto = framer.takeQuiet().has_value();
    const qsizetype textos = inteiros.size() + (resto ? 1 : 0);
    ASSERT_GT(textos, 1);
    for (qsizetype i = 0; i < inteiros.size(); ++i) {
        enviarEmPedacos(*conveyor, emPedacos(inteiros[i], 2));
        ASSERT_EQ(aguardarLog(int(i + 1)).size(), i + 1);
    }
    enviarEmPedacos(*conveyor, {lixo.mid(inicio)});
    const QList<LinhaProducao> log = aguardarLog(int(textos));
    ASSERT_EQ(log.size(), textos);
    for (const LinhaProducao &linha : log)
        EXPECT_TRUE(linha.mensagem.startsWith(QLatin1String("ERROR_9999: Erro geral-")) || linha.mensagem.startsWith(QLatin1String("ERROR_002")))
            << qPrintable(linha.mensagem);
    QByteArray lidas;
    EXPECT_EQ(aguardarRespostas(*conveyor, lidas, int(textos)).size(), textos);

    // And a box after them is a box.
    conveyor->write(caixaDesconhecida(40));
    const QList<LinhaProducao> depois = aguardarLog(int(textos) + 1);
    ASSERT_EQ(depois.size(), textos + 1);
    EXPECT_EQ(depois.last().mensagem, mensagens_erro::ERROR_0004);
    EXPECT_TRUE(aguardarRespostas(*conveyor, lidas, int(textos) + 1).last().startsWith(recusaCaixa));
    EXPECT_TRUE(executando());
}

TEST_F(EnquadramentoEsteira, BytesSemFimAlemDoLimiteFechamAConexaoComUmaLinhaDoLog)
{
    ASSERT_NO_FATAL_FAILURE(iniciarLinha());
    const QByteArray semFim(200000, '7');
    conveyor->write(semFim);
    EXPECT_TRUE(QTest::qWaitFor([&] { return conveyor->state() == QAbstractSocket::UnconnectedState; }, 10000));
    const QList<LinhaProducao> log = aguardarLog(1);
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].mensagem, mensagens_erro::ERROR_9999 + QStringLiteral("-mais de 65536 bytes sem fim de texto"));
    EXPECT_EQ(log[0].stringPlc, QString(4000, QLatin1Char('7')));
    EXPECT_EQ(conveyor->bytesAvailable(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return etiquetas() == 1; }, 10000));

    // The controller connects again and goes on.
    std::unique_ptr<QTcpSocket> nova = conectar();
    nova->write(caixaDesconhecida(41));
    QByteArray lidas;
    EXPECT_TRUE(aguardarRespostas(*nova, lidas, 1).value(0).startsWith(recusaCaixa));
    EXPECT_EQ(aguardarLog(2).size(), 2);
    EXPECT_EQ(monitor.filter(QStringLiteral("fechada: mais de 65536 bytes")).size(), 1) << qPrintable(monitor.join('\n'));
    // Its reply had nowhere to go, and the closing already said so.
    EXPECT_TRUE(monitor.filter(QStringLiteral("Resposta não enviada")).isEmpty());
    EXPECT_TRUE(executando());
}

TEST_F(EnquadramentoEsteira, TrezentasConexoesOciosasFicamNasMaisNovas)
{
    ASSERT_NO_FATAL_FAILURE(iniciarLinha());
    // Opened back to back; the station's loop runs between small bursts,
    // as it would while a flood comes in.
    std::vector<std::unique_ptr<QTcpSocket>> inundacao;
    for (int i = 0; i < 300; ++i) {
        inundacao.push_back(std::make_unique<QTcpSocket>());
        inundacao.back()->connectToHost(QHostAddress::LocalHost, servidor().portaEscuta());
        if (i % 4 == 3)
            QCoreApplication::processEvents();
    }
    const auto fechadasPelaEstacao = [&] {
        int n = 0;
        for (const auto &s : inundacao)
            n += s->state() == QAbstractSocket::UnconnectedState ? 1 : 0;
        return n;
    };
    // With the test's own conveyor, 301 connections: all but the newest four are closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fechadasPelaEstacao() == 296; }, 60000)) << fechadasPelaEstacao();
    EXPECT_EQ(conveyor->state(), QAbstractSocket::UnconnectedState);
    int abertas = 0;
    for (QTcpSocket *s : servidor().findChildren<QTcpSocket *>())
        abertas += s->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    EXPECT_EQ(abertas, TVinculoServidorEsteira::maximoConexoes);
    // Each closed connection named once.
    EXPECT_EQ(monitor.filter(QStringLiteral("mais de 4 conexões abertas")).size(), 297);

    std::unique_ptr<QTcpSocket> esteira = conectar();
    esteira->write(caixaDesconhecida(42));
    QByteArray lidas;
    EXPECT_TRUE(aguardarRespostas(*esteira, lidas, 1).value(0).startsWith(recusaCaixa));
    EXPECT_EQ(aguardarLog(1).size(), 1);
    EXPECT_TRUE(executando());
}

class ConexaoOciosa : public EnquadramentoEsteira {
protected:
    ConexaoOciosa() { idleTimeoutS = 3; }
};

TEST_F(ConexaoOciosa, QuemFicaCaladoPeloTempoOciosoEhFechadoTenhaFaladoOuNao)
{
    ASSERT_NO_FATAL_FAILURE(iniciarLinha());
    std::unique_ptr<QTcpSocket> calada = conectar();
    // The silent one is taken before the conveyor speaks: its wait runs out first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return servidor().findChildren<QTcpSocket *>().size() == 2; }, 5000));
    conveyor->write(caixaDesconhecida(43));
    QByteArray lidas;
    EXPECT_EQ(aguardarRespostas(*conveyor, lidas, 1).value(0), recusaCaixa);
    ASSERT_EQ(aguardarLog(1).size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return calada->state() == QAbstractSocket::UnconnectedState; }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return conveyor->state() == QAbstractSocket::UnconnectedState; }, 30000));
    const QStringList fechadas = monitor.filter(QStringLiteral("fechada: "));
    ASSERT_EQ(fechadas.size(), 2) << qPrintable(monitor.join('\n'));
    EXPECT_TRUE(fechadas[0].endsWith(QStringLiteral("nenhum texto inteiro em 3 s"))) << qPrintable(fechadas[0]);
    EXPECT_TRUE(fechadas[1].endsWith(QStringLiteral("em silêncio por 3 s"))) << qPrintable(fechadas[1]);
    EXPECT_TRUE(executando());
}

// A controller that resends boxes whose replies it lost, on the connection
// they came on or on a new one, before or after a stop of the station:
// each box is one row, one label, and each sending of it one reply.
TEST_F(EnquadramentoEsteira, CaixaReenviadaRecebeDeNovoSuaRespostaENaoEhTomadaDeNovo)
{
    ASSERT_NO_FATAL_FAILURE(iniciarLinha());
    const QByteArray a = caixaDesconhecida(44);
    const QByteArray b = caixaDesconhecida(45);
    const QByteArray falha = "ERRO2";

    // Two boxes in flight, and the connection lost before either reply.
    conveyor->write(a + b);
    conveyor->flush();
    conveyor->abort();
    ASSERT_EQ(aguardarLog(2).size(), 2);
    // It reconnects and resends both: the replies it lost, and no more rows.
    std::unique_ptr<QTcpSocket> nova = conectar();
    nova->write(a + b);
    QByteArray lidas;
    EXPECT_EQ(aguardarRespostas(*nova, lidas, 2), (QStringList{recusaCaixa, recusaCaixa}));

    // Between them, another connection's bytes are refused: their reply is
    // not the one a resend hears.
    std::unique_ptr<QTcpSocket> outra = conectar();
    outra->write(QByteArray(200000, '7'));
    ASSERT_EQ(aguardarLog(3).size(), 3);
    // Again on the same connection, after its reply.
    nova->write(b);
    EXPECT_EQ(aguardarRespostas(*nova, lidas, 3).value(2), recusaCaixa);

    // The station stops and starts again: the last box still has its reply.
    parar();
    ASSERT_NO_FATAL_FAILURE(iniciarLinha());
    conveyor->write(b);
    QByteArray depois;
    EXPECT_EQ(aguardarRespostas(*conveyor, depois, 1), QStringList{recusaCaixa});

    // A conveyor's failure report is an event each time, not a box.
    conveyor->write(falha);
    EXPECT_EQ(aguardarRespostas(*conveyor, depois, 2).value(1), QStringLiteral("400: ") + mensagens_erro::ERROR_0025);
    conveyor->write(falha);
    EXPECT_EQ(aguardarRespostas(*conveyor, depois, 3).value(2), QStringLiteral("400: ") + mensagens_erro::ERROR_0025);

    const QList<LinhaProducao> log = aguardarLog(5);
    ASSERT_EQ(log.size(), 5);
    EXPECT_EQ(log[0].stringPlc, QString::fromLatin1(a));
    EXPECT_EQ(log[1].stringPlc, QString::fromLatin1(b));
    EXPECT_TRUE(log[2].mensagem.contains(QStringLiteral("65536 bytes"))) << qPrintable(log[2].mensagem);
    EXPECT_EQ(log[3].mensagem, mensagens_erro::ERROR_0025);
    EXPECT_EQ(log[4].mensagem, mensagens_erro::ERROR_0025);
    EXPECT_EQ(monitor.filter(QStringLiteral("respondida de novo")).size(), 4) << qPrintable(monitor.join('\n'));
    EXPECT_TRUE(QTest::qWaitFor([&] { return etiquetas() == 5; }, 10000)) << etiquetas();
    EXPECT_TRUE(executando());
}

// What arrived whole is taken even when the peer has closed at once.
TEST_F(EnquadramentoEsteira, OQueChegouAntesDoFechamentoEhTomado)
{
    ASSERT_NO_FATAL_FAILURE(iniciarLinha());
    const struct {
        const char *caso;
        QByteArray bytes;
        // The rows' box texts and the start of their messages.
        QList<QPair<QByteArray, QString>> linhas;
    } casos[] = {
        {"a text with no end", "0000001010",
         {{"0000001010", mensagens_erro::ERROR_9999 + QStringLiteral("-texto incompleto de 10 caracteres")}}},
        {"two whole texts in one write", caixaDesconhecida(46) + caixaDesconhecida(47),
         {{caixaDesconhecida(46), mensagens_erro::ERROR_0004}, {caixaDesconhecida(47), mensagens_erro::ERROR_0004}}},
        {"a whole text and the start of the next", caixaDesconhecida(48) + caixaDesconhecida(49).left(12),
         {{caixaDesconhecida(48), mensagens_erro::ERROR_0004},
          {caixaDesconhecida(49).left(12), mensagens_erro::ERROR_9999 + QStringLiteral("-texto incompleto de 12 caracteres")}}},
    };
    int linhas = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        std::unique_ptr<QTcpSocket> esteira = conectar();
        esteira->write(c.bytes);
        esteira->disconnectFromHost();
        linhas += int(c.linhas.size());
        const QList<LinhaProducao> log = aguardarLog(linhas);
        ASSERT_EQ(log.size(), linhas);
        for (qsizetype i = 0; i < c.linhas.size(); ++i) {
            const LinhaProducao &linha = log[linhas - c.linhas.size() + i];
            EXPECT_EQ(linha.stringPlc, QString::fromLatin1(c.linhas[i].first));
            EXPECT_TRUE(linha.mensagem.startsWith(c.linhas[i].second)) << qPrintable(linha.mensagem);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return etiquetas() == linhas; }, 10000)) << etiquetas();
    }
    EXPECT_TRUE(executando());
}

// The line's conveyor keeps its connection whatever else connects: silent
// connections and a burst make room among themselves, and when every kept
// connection is live the newcomers are turned away.
TEST_F(EnquadramentoEsteira, AEsteiraVivaNuncaEhFechadaPorQuemChegaDepois)
{
    ASSERT_NO_FATAL_FAILURE(iniciarLinha());
    QByteArray lidas;
    conveyor->write(caixaDesconhecida(50));
    ASSERT_EQ(aguardarRespostas(*conveyor, lidas, 1).size(), 1);

    std::vector<std::unique_ptr<QTcpSocket>> outras;
    for (int i = 0; i < 4; ++i)
        outras.push_back(conectar());
    // The conveyor sends its next box while a burst comes in.
    conveyor->write(caixaDesconhecida(51).left(15));
    conveyor->flush();
    for (int i = 0; i < 50; ++i) {
        outras.push_back(std::make_unique<QTcpSocket>());
        outras.back()->connectToHost(QHostAddress::LocalHost, servidor().portaEscuta());
        if (i == 25) {
            conveyor->write(caixaDesconhecida(51).mid(15));
            conveyor->flush();
        }
        if (i % 4 == 3)
            QCoreApplication::processEvents();
    }
    EXPECT_EQ(aguardarRespostas(*conveyor, lidas, 2).size(), 2);
    const auto fechadas = [](const std::vector<std::unique_ptr<QTcpSocket>> &sockets) {
        int n = 0;
        for (const auto &s : sockets)
            n += s->state() == QAbstractSocket::UnconnectedState ? 1 : 0;
        return n;
    };
    // The burst's last three are kept beside the conveyor.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fechadas(outras) == 51; }, 60000)) << fechadas(outras);
    EXPECT_EQ(conveyor->state(), QAbstractSocket::ConnectedState);
    conveyor->write(caixaDesconhecida(52));
    EXPECT_EQ(aguardarRespostas(*conveyor, lidas, 3).size(), 3);

    // Three more controllers, each with a box: every kept connection is
    // live, and a second burst is refused with one line.
    outras.clear();
    std::vector<std::unique_ptr<QTcpSocket>> vivas;
    for (int i = 0; i < 3; ++i) {
        vivas.push_back(conectar());
        vivas.back()->write(caixaDesconhecida(53 + i));
        QByteArray resposta;
        ASSERT_EQ(aguardarRespostas(*vivas.back(), resposta, 1).size(), 1) << i;
    }
    for (int i = 0; i < 20; ++i) {
        outras.push_back(std::make_unique<QTcpSocket>());
        outras.back()->connectToHost(QHostAddress::LocalHost, servidor().portaEscuta());
        if (i % 4 == 3)
            QCoreApplication::processEvents();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return fechadas(outras) == 20; }, 60000)) << fechadas(outras);
    for (const auto &s : outras)
        EXPECT_EQ(s->state(), QAbstractSocket::UnconnectedState) << s->localPort();
    EXPECT_EQ(conveyor->state(), QAbstractSocket::ConnectedState);
    for (const auto &v : vivas)
        EXPECT_EQ(v->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(monitor.filter(QStringLiteral("Conexões novas recusadas")).size(), 1) << qPrintable(monitor.join('\n'));
    EXPECT_EQ(aguardarLog(6).size(), 6);
    EXPECT_TRUE(executando());
}

// A flood of short texts costs a few rows, not one per line: past the texts
// a controller sends ahead, the connection is closed with one more row.
TEST_F(EnquadramentoEsteira, UmaInundacaoDeTextosCurtosFechaAConexaoComPoucasLinhas)
{
    ASSERT_NO_FATAL_FAILURE(iniciarLinha());
    QByteArray inundacao;
    for (int i = 0; i < 50000; ++i)
        inundacao += "x\r\n";
    conveyor->write(inundacao);
    EXPECT_TRUE(QTest::qWaitFor([&] { return conveyor->state() == QAbstractSocket::UnconnectedState; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor.filter(QStringLiteral("textos à espera")).isEmpty(); }, 10000));
    // The refusal row is the last the connection causes.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QList<LinhaProducao> log = registro.linhas();
        return !log.isEmpty() && log.last().mensagem.contains(QStringLiteral("textos à espera"));
    }, 30000));
    const QList<LinhaProducao> log = registro.linhas();
    // The texts waiting when it was closed, and those the run had taken
    // meanwhile, at most as many again.
    EXPECT_LE(log.size(), 2 * TVinculoServidorEsteira::maximoTextosPendentes + 1);
    EXPECT_TRUE(log.last().mensagem.endsWith(QStringLiteral("mais de 8 textos à espera de uma conexão"))) << qPrintable(log.last().mensagem);
    EXPECT_EQ(monitor.filter(QStringLiteral("textos à espera")).size(), 1) << qPrintable(monitor.join('\n'));
    EXPECT_TRUE(estado.vRetornossServerAutomatizacao.pending().isEmpty());

    // The controller connects again and its box is a box.
    std::unique_ptr<QTcpSocket> nova = conectar();
    nova->write(caixaDesconhecida(60));
    QByteArray lidas;
    EXPECT_TRUE(aguardarRespostas(*nova, lidas, 1).value(0).startsWith(recusaCaixa));
    EXPECT_TRUE(executando());
}

} // namespace
