// A long run of one station on the Torfresma line 102 of the demo plant:
//   soak CONNINFO [--boxes N]
// N boxes (default 10,000), one after the other as each is answered; every
// twentieth is recorded and printed, the others are refused (unknown
// pre-labels). Resident memory and open descriptors of the process are read
// after box 1,000 and after the last box.
#include "bench_support.h"
#include "estacao_bench.h"

#include <QApplication>
#include <cstdio>
#include <libpq-fe.h>

namespace {

constexpr int cadaGravada = 20;
constexpr int marco = 1000;

struct Leitura {
    double memoriaMb = 0;
    int descritores = 0;
};

class Roteiro : public QObject {
public:
    Roteiro(qint64 primeira, int caixas, std::function<void()> aoTerminar)
        : m_primeira(primeira), m_caixas(caixas), m_aoTerminar(std::move(aoTerminar))
    {
    }

    void iniciar(quint16 porta)
    {
        m_esteira = new bench::Esteira(porta, [this](const QByteArray &, double) { respondida(); });
        connect(m_esteira, &bench::Esteira::conectada, this, [this] { enviar(); });
    }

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
        m_esteira->enviar(bench::textoCaixa("101", preEtiqueta));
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
    std::function<void()> m_aoTerminar;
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
    const int caixas = args.value(2) == QLatin1String("--boxes") ? args.value(3).toInt() : 10000;
    PGconn *controle = bench::conectar(conninfo);

    Roteiro *roteiro = nullptr;
    bench::Impressora *impressora = nullptr;
    bench::ThreadMedicao medicao;
    medicao.executar([&] { impressora = new bench::Impressora([&](double) { roteiro->etiquetaCompleta(); }); });
    {
        bench::EstacaoBench estacao(conninfo, controle, impressora->porta(), caixas / cadaGravada + 1);
        medicao.executar([&] {
            roteiro = new Roteiro(estacao.primeiraPreEtiqueta(), caixas,
                                  [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); });
            roteiro->iniciar(estacao.portaEsteira());
        });
        app.exec();
    }
    const Leitura noMarco = roteiro->noMarco, noFim = roteiro->noFim;
    const int etiquetas = roteiro->etiquetas();
    medicao.executar([&] {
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
    PQfinish(controle);
    return 0;
}
