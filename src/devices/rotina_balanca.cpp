#include "devices/rotina_balanca.h"

#include "devices/balanca_texto.h"

#include <QLocale>
#include <cmath>
#include <exception>

using namespace balanca_texto;

namespace {

// Two readings of the same weight in a row make a bracketed reading
// acceptable (the same weight three times).
constexpr int ChecagensProtocolo = 2;
constexpr qint16 ProtocoloColchetes = 2;

} // namespace

void TBalanca::manterLeituraAnterior()
{
    FPeso = FPesoAnterior;
    FPesoEstavel = FPesoEstavelAnterior;
}

long double TBalanca::FatorDecimal() const
{
    return std::pow(10.0L, static_cast<long double>(FCasasDecimaisPeso));
}

long double TBalanca::ExtrairPeso(const QString &s) const
{
    QString campo = Copiar(SemQuebrasDeLinha(s), FPosicaoInicioPeso, FTamanhoPeso);
    campo = SemPrimeiro(SemPrimeiro(campo, QLatin1Char(',')), QLatin1Char('.'));
    long double valor = 0;
    if (!CampoNumerico(campo) || !ConverterNumero(campo, valor))
        return FPesoAnterior;
    return valor / FatorDecimal();
}

QString TBalanca::LerCaracterEstabilidade(const QString &s) const
{
    return Copiar(SemQuebrasDeLinha(s), FPosicaoCaracterEstabilizacao, 1);
}

long double TBalanca::ExtrairIndicadorPesagem(const QString &s)
{
    const QString texto = SemQuebrasDeLinha(s);
    const QString resto = Copiar(texto, FPosicaoInicioIndicadorPesagem, texto.size());
    FTamanhoIndicadorPesagem = qint16(resto.indexOf(QLatin1Char(' ')) + 1);
    FPosicaoInicioPeso = qint16(FPosicaoInicioIndicadorPesagem + FTamanhoIndicadorPesagem);
    QString indicador = Copiar(texto, FPosicaoInicioIndicadorPesagem, FTamanhoIndicadorPesagem);
    indicador = SemPrimeiro(SemPrimeiro(indicador, QLatin1Char(',')), QLatin1Char('.'));
    long double valor = 0;
    if (!CampoNumerico(indicador) || !ConverterNumero(indicador, valor))
        return vSeqPesagemAnterior;
    return valor;
}

long double TBalanca::ExtrairPesoProtocolo(const QString &s)
{
    QString t = SemPrimeiro(SemPrimeiro(SemQuebrasDeLinha(s), QLatin1Char('[')), QLatin1Char(']'));
    t.replace(QLatin1Char('.'), QLocale().decimalPoint());
    const QChar c = t.isEmpty() ? QChar() : t[0];
    // A blank or a "U" in front of the number marks an unstable weight.
    FPesoEstavel = c == QLatin1Char('-') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    if (c == QLatin1Char('U'))
        t.remove(0, 1);
    long double x = 0;
    if (!ConverterNumero(t, x))
        return FPesoAnterior;
    if (x == FPesoAnterior)
        ++QuantidadeVezesPesoVerificado;
    else
        QuantidadeVezesPesoVerificado = 0;
    if (FUtilizaEstabilizacaoBalanca == 0 && QuantidadeVezesPesoVerificado < FQuantidadeVerificacoesPeso)
        FPesoEstavel = false;
    if (FQuantidadeVerificacoesPeso == 0 && FUtilizaEstabilizacaoBalanca == 0)
        FPesoEstavel = false;
    FPesoAnterior = FPeso;
    return x;
}

// A bracketed frame holds at most one pair of brackets, one decimal point,
// and a "U" only as the first character inside the brackets.
bool TBalanca::protocoloValido(const QString &s) const
{
    QString t = SemPrimeiro(SemPrimeiro(s, QLatin1Char('[')), QLatin1Char(']'));
    if (t.contains(QLatin1Char('[')) || t.contains(QLatin1Char(']')))
        return false;
    t = SemPrimeiro(t, QLatin1Char('.'));
    if (t.contains(QLatin1Char('.')))
        return false;
    if (t.indexOf(QLatin1Char('U')) >= 1)
        return false;
    t = SemPrimeiro(t, QLatin1Char('U'));
    return !t.contains(QLatin1Char('U'));
}

void TBalanca::lerPesoPosicional(const QString &s)
{
    FPeso = ExtrairPeso(s);
    if (FPeso == FPesoAnterior)
        ++QuantidadeVezesPesoVerificado;
    else
        QuantidadeVezesPesoVerificado = 0;

    bool estavel = false;
    if (FFormaEnvioPeso == 1)
        estavel = true;
    else if (FUtilizaEstabilizacaoBalanca == 1)
        estavel = LerCaracterEstabilidade(s) == FCaracterPesoEstavel;
    else if (FUtilizaEstabilizacaoBalanca == 0)
        estavel = QuantidadeVezesPesoVerificado >= FQuantidadeVerificacoesPeso;
    if (FQuantidadeVerificacoesPeso == 0 && FUtilizaEstabilizacaoBalanca == 0)
        estavel = false;
    if (FUtilizaProtocoloPrt1)
        estavel = true;

    FPesoEstavel = estavel;
    FPesoAnterior = FPeso;
    FPesoEstavelAnterior = FPesoEstavel;
}

void TBalanca::concluirProtocolo()
{
    if (FPeso == FPesoAnteriorChecagem)
        ++QuantidadeChecagemPeso;
    else
        QuantidadeChecagemPeso = 0;
    FPesoAnteriorChecagem = FPeso;
    if (QuantidadeChecagemPeso >= ChecagensProtocolo) {
        FStringProcessada = true;
    } else {
        FPeso = FPesoAnterior;
        FPesoEstavelAnterior = FPesoEstavel;
        FStringProcessada = false;
    }
}

void TBalanca::processarString(const QVariant &stringBalanca)
{
    FStringProcessada = false;
    try {
        QString s = stringBalanca.toString();

        if (FTamanhoBuffer > 0) {
            if (s.size() < FTamanhoBuffer) {
                manterLeituraAnterior();
                return;
            }
            s.truncate(FTamanhoBuffer);
        }

        if (FFormaEnvioPeso == 1) {
            const long double sequencia = ExtrairIndicadorPesagem(s);
            if (sequencia != vSeqPesagemAnterior) {
                // A new weighing: the finished one's last weight stays in
                // FPesoAnterior.
                FPesoAnterior = FPeso;
                FPesoEstavel = true;
                FPeso = 0;
                QuantidadeVezesPesoVerificado = 0;
                FStringProcessada = true;
                vSeqPesagemAnterior = sequencia;
                return;
            }
        }

        if (FProtocoloCapturaPeso == ProtocoloColchetes) {
            if (!protocoloValido(s)) {
                manterLeituraAnterior();
                return;
            }
            FStringProcessada = true;
            FPeso = ExtrairPesoProtocolo(s);
            concluirProtocolo();
        } else {
            lerPesoPosicional(s);
            FStringProcessada = true;
        }
    } catch (const std::exception &) {
        // The decoder never reports: the owner reads StringProcessada.
        manterLeituraAnterior();
    }
}
