// Scale strings decoded per second, for each way of reading a weight.
#include "devices/rotina_balanca.h"

#include <QLocale>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

void decodificar(benchmark::State &state, TBalanca &b, const QStringList &textos)
{
    qsizetype i = 0;
    for (auto _ : state) {
        b.processarString(textos[i]);
        benchmark::DoNotOptimize(b.Peso());
        i = (i + 1) % textos.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void Posicional(benchmark::State &state)
{
    TBalanca b;
    b.setPosicaoCaracterEstabilizacao(1);
    b.setCaracterPesoEstavel(QStringLiteral("E"));
    b.setPosicaoInicioPeso(2);
    b.setTamanhoPeso(6);
    b.setCasasDecimaisPeso(3);
    b.setUtilizaEstabilizacaoBalanca(1);
    decodificar(state, b, {QStringLiteral("E001234\r\n"), QStringLiteral("O001240\r\n")});
}

void PosicionalPorRepeticao(benchmark::State &state)
{
    TBalanca b;
    b.setPosicaoInicioPeso(2);
    b.setTamanhoPeso(6);
    b.setCasasDecimaisPeso(3);
    b.setQuantidadeVerificacoesPeso(3);
    decodificar(state, b, {QStringLiteral("E001234\r\n")});
}

void PesagemNumerada(benchmark::State &state)
{
    TBalanca b;
    b.setFormaEnvioPeso(1);
    b.setUtilizaEstabilizacaoBalanca(1);
    b.setPosicaoInicioIndicadorPesagem(1);
    b.setTamanhoPeso(6);
    b.setCasasDecimaisPeso(3);
    decodificar(state, b, {QStringLiteral("17 001234"), QStringLiteral("17 001236"), QStringLiteral("18 000000")});
}

void Colchetes(benchmark::State &state)
{
    TBalanca b;
    b.setProtocoloCapturaPeso(2);
    b.setUtilizaEstabilizacaoBalanca(1);
    decodificar(state, b, {QStringLiteral("[12.345]"), QStringLiteral("[U12.350]")});
}

// Socket text arriving in pieces, cut into frames and decoded.
void QuadrosDeSocket(benchmark::State &state)
{
    TBalanca b;
    b.setCaracterInicioString(2);
    b.setTamanhoBuffer(9);
    b.setPosicaoInicioPeso(2);
    b.setTamanhoPeso(6);
    b.setCasasDecimaisPeso(3);
    b.setUtilizaEstabilizacaoBalanca(1);
    b.setCaracterPesoEstavel(QStringLiteral("E"));
    const QString pedacos[] = {QStringLiteral("\x02" "E001"), QStringLiteral("234\r\n")};
    int i = 0;
    for (auto _ : state) {
        const QString quadro = b.geraStringLeitura(pedacos[i]);
        if (!quadro.isEmpty())
            b.processarString(quadro);
        benchmark::DoNotOptimize(b.Peso());
        i ^= 1;
    }
    state.SetItemsProcessed(state.iterations() / 2);
}

} // namespace

BENCHMARK(Posicional);
BENCHMARK(PosicionalPorRepeticao);
BENCHMARK(PesagemNumerada);
BENCHMARK(Colchetes);
BENCHMARK(QuadrosDeSocket);

int main(int argc, char **argv)
{
    // The decimal separator of the plants' locale.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
