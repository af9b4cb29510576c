// A long run of one station on the Torfresma line 102 of the demo plant:
//   soak CONNINFO [--boxes N] [--churn]
// N boxes (default 10,000), one after the other as each is answered; every
// twentieth is recorded and printed, the others are refused (unknown
// pre-labels). Resident memory and open descriptors of the process are read
// after box 1,000 and after the last box. With --churn each box goes in
// pieces of random size, and a second client keeps opening and closing
// connections to the same port meanwhile; the run then counts the rows and
// replies: every box one row, one reply.
#include "bench_support.h"
#include "estacao_bench.h"

#include <QApplication>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>
#include <libpq-fe.h>
#include <random>

namespace {

constexpr int cadaGravada = 20;
constexpr int marco = 1000;

struct Leitura {
    double memoriaMb = 0;
    int descritores = 0;
};

// A peer that is not the conveyor: it connects, and its connection is
// closed by the next one, over and over.
class Visitante : public QObject {
public:
    explicit Visitante(quint16 porta) : m_porta(porta)
    {
        connect(&m_ritmo, &QTimer::timeout, this, [this] { visitar(); });
        m_ritmo.start(20);
    }

    int conexoes() const { return m_conexoes; }

private:
    void visitar()
    {
        if (m_socket)
            m_socket->abort();
        m_socket = std::make_unique<QTcpSocket>();
        m_socket->connectToHost(QHostAddress::LocalHost, m_porta);
        ++m_conexoes;
    }

    quint16 m_porta;
    QTimer m_ritmo;
    std::unique_ptr<QTcpSocket> m_socket;
    int m_conexoes = 0;
};

class Roteiro : public QObject {
public:
    Roteiro(qint64 primeira, int caixas, bool emPedacos, std::function<void()> aoTerminar)
        : m_primeira(primeira), m_caixas(caixas), m_emPedacos(emPedacos), m_aoTerminar(std::move(aoTerminar))
    {
    }

    void iniciar(quint16 porta)
    {
        m_esteira = new bench::Esteira(porta, [this](const QByteArray &resposta, double) {
            // Replies have no terminator: each starts with its code.
            m_respostas += int(resposta.count("00: "));
            respondida();
        });
        connect(m_esteira, &bench::Esteira::conectada, this, [this] { enviar(); });
    }

    int respostas() const { return m_respostas; }

    void etiquetaCompleta()
    {
        ++m_etiquetas;
        proximaSeCompleta();
    }

    Leitura noMarco, noFim;
    int etiquetas() const { return m_etiquetas; }

private:
    void enviar()
    {
        ++m_enviadas;
        m_respondida = false;
        const bool gravada = m_enviadas % cadaGravada == 0;
        m_etiquetasEsperadas += gravada ? 1 : 0;
        const qint64 preEtiqueta = gravada ? m_primeira + m_enviadas / cadaGravada : 8500000 + m_enviadas;
        const QByteArray texto = bench::textoCaixa("101", preEtiqueta);
        if (m_emPedacos)
            enviarPedacos(texto);
        else
            m_esteira->enviar(texto);
    }

    // One piece per turn of the event loop, so each leaves as a write of its own.
    void enviarPedacos(const QByteArray &resto)
    {
        const qsizetype tamanho = std::uniform_int_distribution<qsizetype>(1, 8)(m_gerador);
        m_esteira->enviar(resto.left(tamanho));
        if (resto.size() > tamanho)
            QTimer::singleShot(0, this, [this, rest = resto.mid(tamanho)] { enviarPedacos(rest); });
    }

    void respondida()
    {
        m_respondida = true;
        proximaSeCompleta();
    }

    void proximaSeCompleta()
    {
        if (!m_respondida || m_etiquetas < m_etiquetasEsperadas)
            return;
        m_respondida = false;
        if (m_enviadas == marco)
            noMarco = {bench::memoriaResidenteMb(), bench::descritoresAbertos()};
        if (m_enviadas == m_caixas) {
            noFim = {bench::memoriaResidenteMb(), bench::descritoresAbertos()};
            m_aoTerminar();
            return;
        }
        enviar();
    }

    qint64 m_primeira;
    int m_caixas;
    bool m_emPedacos;
    std::function<void()> m_aoTerminar;
    std::mt19937 m_gerador{29};
    int m_respostas = 0;
    bench::Esteira *m_esteira = nullptr;
    int m_enviadas = 0;
    int m_etiquetas = 0;
    int m_etiquetasEsperadas = 0;
    bool m_respondida = false;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString conninfo = args.value(1);
    const qsizetype opcaoCaixas = args.indexOf(QLatin1String("--boxes"));
    const int caixas = opcaoCaixas > 0 ? args.value(opcaoCaixas + 1).toInt() : 10000;
    const bool agitada = args.contains(QLatin1String("--churn"));
    PGconn *controle = bench::conectar(conninfo);
    const QString ultimaLinha = bench::escalar(controle, QStringLiteral("select coalesce(max(id_producao_automatica), 0) from talvo_pcp.producao_automatica"));

    Roteiro *roteiro = nullptr;
    Visitante *visitante = nullptr;
    bench::Impressora *impressora = nullptr;
    bench::ThreadMedicao medicao;
    medicao.executar([&] { impressora = new bench::Impressora([&](double) { roteiro->etiquetaCompleta(); }); });
    {
        bench::EstacaoBench estacao(conninfo, controle, impressora->porta(), caixas / cadaGravada + 1);
        medicao.executar([&] {
            roteiro = new Roteiro(estacao.primeiraPreEtiqueta(), caixas, agitada,
                                  [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); });
            roteiro->iniciar(estacao.portaEsteira());
            if (agitada)
                visitante = new Visitante(estacao.portaEsteira());
        });
        app.exec();
    }
    const Leitura noMarco = roteiro->noMarco, noFim = roteiro->noFim;
    const int etiquetas = roteiro->etiquetas();
    const int respostas = roteiro->respostas();
    const int visitas = visitante ? visitante->conexoes() : 0;
    medicao.executar([&] {
        delete visitante;
        delete roteiro;
        delete impressora;
    });
    const QString rotulo = QStringLiteral("soak, %1 boxes (%2 recorded): ").arg(caixas).arg(etiquetas);
    bench::linha(rotulo + QStringLiteral("resident memory at box 1,000 / at the last box"),
                 QStringLiteral("%1 MB / %2 MB (+%3 MB)")
                     .arg(noMarco.memoriaMb, 0, 'f', 1)
                     .arg(noFim.memoriaMb, 0, 'f', 1)
                     .arg(noFim.memoriaMb - noMarco.memoriaMb, 0, 'f', 1),
                 QStringLiteral("growth < 5 MB"));
    bench::linha(rotulo + QStringLiteral("open descriptors at box 1,000 / at the last box"),
                 QStringLiteral("%1 / %2").arg(noMarco.descritores).arg(noFim.descritores), QStringLiteral("constant"));
    if (agitada) {
        const QString linhas = bench::escalar(controle, QStringLiteral("select count(*) from talvo_pcp.producao_automatica where id_producao_automatica > %1 "
                                                                       "and id_linha_producao = 102").arg(ultimaLinha));
        bench::linha(rotulo + QStringLiteral("in pieces of 1-8 bytes beside %1 other connections: rows / replies").arg(visitas),
                     QStringLiteral("%1 / %2").arg(linhas).arg(respostas), QStringLiteral("%1 / %1").arg(caixas));
    }
    PQfinish(controle);
    return 0;
}
