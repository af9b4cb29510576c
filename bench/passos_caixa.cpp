#include "passos_caixa.h"

#include "bench_support.h"

#include <QFile>
#include <algorithm>

namespace bench {

namespace {

// The steps every recorded box passes, in order; the trace has one of each
// per box.
const char *const passos[] = {"texto", "lido", "consultas", "gravado", "etiqueta", "porta", "pausa", "confirmado", "resposta"};

// What the time between two steps is spent on.
const char *const trechos[] = {
    "conveyor -> station (text arrives on the user-interface thread)",
    "text queued -> taken by the reading thread",
    "pre-label, order, item, weights (statements)",
    "box number, lot entry, log row, commit",
    "label request (item, layout, parameters)",
    "label statements, text, printer port",
    "layout use date, second layout, the label run's screen steps",
    "confirmation and its screen steps, net of the 800 ms pause",
    "reply handed to the user-interface thread and written",
    "station -> conveyor (reply arrives)",
};

struct Intervalo {
    double inicio;
    double fim;
};

// Time of [inicio, fim] covered by the intervals.
double sobreposicao(const QList<Intervalo> &intervalos, double inicio, double fim)
{
    double total = 0;
    for (const Intervalo &i : intervalos)
        total += std::max(0.0, std::min(fim, i.fim) - std::max(inicio, i.inicio));
    return total;
}

QList<Intervalo> intervalos(const QList<double> &inicios, const QList<double> &fins)
{
    QList<Intervalo> lista;
    for (qsizetype i = 0; i < std::min(inicios.size(), fins.size()); ++i)
        lista.append({inicios[i], fins[i]});
    return lista;
}

} // namespace

AnalisePassos analisarPassos(const QString &arquivoRastro, const CaixasPorEstacao &caixas)
{
    // Steps by process and name, in time order as the file has them.
    QHash<qint64, QHash<QByteArray, QList<double>>> rastro;
    QFile arquivo(arquivoRastro);
    if (arquivo.open(QIODevice::ReadOnly)) {
        while (!arquivo.atEnd()) {
            const QList<QByteArray> campos = arquivo.readLine().trimmed().split('\t');
            if (campos.size() == 3)
                rastro[campos[1].toLongLong()][campos[2]].append(campos[0].toDouble());
        }
    }

    struct Caixa {
        qint64 pid;
        qsizetype indice;
        CaixaMedida medida;
        QList<double> tempos; // conveyor send, each step, reply arrival
        double imagem;
        double grade;
    };
    QList<Caixa> todas;
    for (auto it = caixas.cbegin(); it != caixas.cend(); ++it) {
        const auto &passosDaEstacao = rastro.value(it.key());
        const QList<Intervalo> imagens = intervalos(passosDaEstacao.value("imagem"), passosDaEstacao.value("imagem_fim"));
        const QList<Intervalo> grades = intervalos(passosDaEstacao.value("grade"), passosDaEstacao.value("grade_fim"));
        for (qsizetype k = 0; k < it.value().size(); ++k) {
            const CaixaMedida &m = it.value()[k];
            Caixa c{it.key(), k, m, {m.enviada}, sobreposicao(imagens, m.enviada, m.respondida),
                    sobreposicao(grades, m.enviada, m.respondida)};
            for (const char *passo : passos) {
                const QList<double> &t = passosDaEstacao.value(passo);
                if (k < t.size())
                    c.tempos.append(t[k]);
            }
            c.tempos.append(m.respondida);
            // A box is joined only when each of its steps falls inside it.
            if (c.tempos.size() == std::size(passos) + 2 && std::is_sorted(c.tempos.cbegin(), c.tempos.cend()))
                todas.append(c);
        }
    }

    AnalisePassos a;
    a.caixas = int(todas.size());
    if (todas.isEmpty())
        return a;
    std::sort(todas.begin(), todas.end(), [](const Caixa &x, const Caixa &y) {
        return x.medida.respondida - x.medida.enviada < y.medida.respondida - y.medida.enviada;
    });
    const qsizetype primeiraLenta = todas.size() - std::max<qsizetype>(1, todas.size() / 20);
    a.lentas = int(todas.size() - primeiraLenta);
    a.limiteLentas = todas[primeiraLenta].medida.respondida - todas[primeiraLenta].medida.enviada - pausaConfirmacaoMs;

    auto resumo = [&](const QString &nome, auto valor) {
        TrechoCaixa t{nome, 0, 0, 0};
        for (qsizetype i = 0; i < todas.size(); ++i) {
            const double v = valor(todas[i]);
            t.mediaTodas += v / double(todas.size());
            if (i >= primeiraLenta) {
                t.mediaLentas += v / double(a.lentas);
                t.maximoLentas = std::max(t.maximoLentas, v);
            }
        }
        return t;
    };
    for (qsizetype s = 0; s < qsizetype(std::size(trechos)); ++s) {
        const bool pausa = s < qsizetype(std::size(passos)) && qstrcmp(passos[s], "confirmado") == 0;
        a.trechos.append(resumo(QString::fromLatin1(trechos[s]), [s, pausa](const Caixa &c) {
            return c.tempos[s + 1] - c.tempos[s] - (pausa ? pausaConfirmacaoMs : 0);
        }));
    }
    a.imagemDuranteCaixa = resumo(QStringLiteral("label picture on the user-interface thread"), [](const Caixa &c) { return c.imagem; });
    a.gradeDuranteCaixa = resumo(QStringLiteral("grid refresh on the user-interface thread"), [](const Caixa &c) { return c.grade; });
    for (qsizetype i = primeiraLenta; i < todas.size(); ++i) {
        if (todas[i].indice == 0)
            ++a.primeirasLentas;
        a.intervalosLentos.append({todas[i].pid, todas[i].medida.enviada, todas[i].medida.respondida});
    }
    return a;
}

} // namespace bench
