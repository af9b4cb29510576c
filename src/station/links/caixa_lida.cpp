#include "station/links/caixa_lida.h"

std::optional<qlonglong> inteiroDoCampo(const QString &campo)
{
    bool ok = false;
    const qlonglong valor = campo.trimmed().toLongLong(&ok);
    return ok ? std::optional<qlonglong>(valor) : std::nullopt;
}

QString motivoNaoInteiro(const QString &campo)
{
    return QStringLiteral("'%1' não é um número inteiro válido").arg(campo);
}

namespace {

std::optional<QString> naoInteiro(const QString &campo, const std::optional<qlonglong> &valor)
{
    if (campo.isEmpty() || valor)
        return std::nullopt;
    return motivoNaoInteiro(campo);
}

} // namespace

TCaixaLida lerCodigoCaixa(const QString &codigo)
{
    TCaixaLida lida;
    lida.produtoLido = codigo.mid(0, 9);
    lida.produto = inteiroDoCampo(lida.produtoLido);
    lida.preEtiqueta = codigo.mid(9, 10);
    lida.temperatura = codigo.mid(19, 1);
    lida.tipoLinha = codigo.mid(20, 1);
    lida.antesDasPecas = codigo.mid(21, 1);
    lida.pecasLidas = codigo.mid(22, 2);
    const std::optional<qlonglong> pecas = inteiroDoCampo(lida.pecasLidas);
    if (pecas)
        lida.pecas = int(*pecas);
    lida.separador = codigo.mid(24, 1);
    lida.motivoNumerosInvalidos = naoInteiro(lida.produtoLido, lida.produto);
    if (!lida.motivoNumerosInvalidos)
        lida.motivoNumerosInvalidos = naoInteiro(lida.pecasLidas, pecas);
    return lida;
}

QString escreverGramas(double gramas)
{
    return QString::number(gramas, 'g', 15);
}

std::optional<double> gramasDoPeso(double quilos)
{
    bool ok = false;
    const double gramas = escreverGramas(quilos * 1000).toDouble(&ok);
    return ok ? std::optional<double>(gramas) : std::nullopt;
}
