#include "labels/etiqueta_zpl.h"

#include "db/query.h"
#include "db/read_only_statement.h"
#include "host/database_routines.h"
#include "labels/uso_layout.h"
#include "labels/erro_etiqueta.h"
#include "labels/formato_numero.h"
#include "labels/parametros_etiqueta.h"
#include "labels/saida_impressora.h"
#include "labels/texto_campo.h"

namespace {

const QString BancoEtiqueta = QStringLiteral("Data_Base");

bool Vazio(const db::Query &layout, const QString &coluna)
{
    return layout.fieldByName(coluna).asString().trimmed().isEmpty();
}

void VerificarLayout(const db::Query &layout, const QString &id, const QString &resolucao)
{
    if (layout.isEmpty())
        throw TErroEtiqueta(QStringLiteral("Layout Etiqueta (") + id + QStringLiteral(") não localizado. Por favor verifique."));
    if (Vazio(layout, QStringLiteral("SQL")))
        throw TErroEtiqueta(QStringLiteral("O campo Comando SQL do Layout Etiqueta (") + id +
                            QStringLiteral(") está vazio. Por favor verifique."));
    const struct {
        const char *resolucao;
        const char *coluna;
        const char *dpi;
    } modelos[] = {{"1", "LAYOUT_ETIQUETA", "203 dpi"},
                   {"2", "LAYOUT_ETIQUETA_300dpi", "300 dpi"},
                   {"3", "LAYOUT_ETIQUETA_600dpi", "600 dpi"}};
    for (const auto &modelo : modelos) {
        if (resolucao == QLatin1String(modelo.resolucao) && Vazio(layout, QLatin1String(modelo.coluna)))
            throw TErroEtiqueta(QStringLiteral("O campo Código ZPL ") + QLatin1String(modelo.dpi) +
                                QStringLiteral(" do Layout Etiqueta (") + id +
                                QStringLiteral(") está vazio. Por favor verifique."));
    }
}

QString Modelo(const db::Query &layout, const QString &resolucao)
{
    if (resolucao == QLatin1String("1"))
        return layout.fieldByName(QStringLiteral("LAYOUT_ETIQUETA")).asString();
    if (resolucao == QLatin1String("2"))
        return layout.fieldByName(QStringLiteral("LAYOUT_ETIQUETA_300dpi")).asString();
    if (resolucao == QLatin1String("3"))
        return layout.fieldByName(QStringLiteral("LAYOUT_ETIQUETA_600dpi")).asString();
    return QString();
}

// Presence is tested with the name exactly as the column reports it;
// replacement then ignores letter case.
bool Substituir(QString &texto, const QString &marcador, const QString &valor)
{
    if (!texto.contains(marcador, Qt::CaseSensitive))
        return false;
    texto.replace(marcador, valor, Qt::CaseInsensitive);
    return true;
}

} // namespace

bool ImprimirEtiquetaZPL(const TParametrosEtiquetaList &parametros, const QString &portaImpressora,
                         const QString &sqlFixa, double idLayout, const QString &resolucaoInformada)
{
    const QString id = TextoNumero(idLayout);

    db::Query layout(BancoEtiqueta);
    layout.addLine(QStringLiteral("SELECT L.SQL, L.LAYOUT_ETIQUETA, L.LAYOUT_ETIQUETA_300dpi, L.LAYOUT_ETIQUETA_600dpi "));
    // The station's resolution comes with the layout, for the session's
    // company as it is at this label (the value EmpresaAtual reads, rounded
    // as it rounds it), in the same round trip.
    if (resolucaoInformada.isEmpty()) {
        layout.addLine(QStringLiteral("     , ( select B.RESOLUCAO_IMPRESSORA_ZEBRA "));
        layout.addLine(QStringLiteral("           from talvo_pcp.parametro_balanca b "));
        layout.addLine(QStringLiteral("          where b.codigo_empresa = round(PKG_TALVO.Get_Empresa()) "));
        layout.addLine(QStringLiteral("            and b.estacao = :estacao "));
        layout.addLine(QStringLiteral("          limit 1 ) RESOLUCAO_ESTACAO "));
        layout.paramByName(QStringLiteral("estacao")).setAsString(NomeEstacao());
    }
    layout.addLine(QStringLiteral("  FROM TALVO_VEN.LAYOUT_EXP L "));
    layout.addLine(QStringLiteral(" WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT_EXP "));
    layout.addLine(QStringLiteral("   AND L.NOVO_LAYOUT = 1 "));
    layout.paramByName(QStringLiteral("ID_LAYOUT_EXP")).setAsFloat(idLayout);
    layout.open();
    // Without a row for the station the resolution is 203 dpi.
    const QString resolucao = !resolucaoInformada.isEmpty() ? resolucaoInformada
                              : layout.isEmpty() || layout.fieldByName(QStringLiteral("RESOLUCAO_ESTACAO")).isNull()
                                  ? QStringLiteral("1")
                                  : layout.fieldByName(QStringLiteral("RESOLUCAO_ESTACAO")).asString();
    VerificarLayout(layout, id, resolucao);

    const QString modelo = Modelo(layout, resolucao);
    db::Query dados(BancoEtiqueta);
    dados.addLine(sqlFixa.isEmpty() ? layout.fieldByName(QStringLiteral("SQL")).asString() : sqlFixa);

    const QStringList nomes = db::scanPlaceholders(dados.sqlText()).names;
    for (const QString &nome : nomes) {
        if (!parametros.GetParam(nome))
            throw TErroEtiqueta(QStringLiteral("Parâmetro (") + nome +
                                QStringLiteral(") informado no SQL do Layout de Etiqueta (") + id +
                                QStringLiteral(") não previsto na Rotina de Impressão"));
    }
    for (const QString &nome : nomes) {
        const TParametrosEtiqueta &entrada = *parametros.GetParam(nome);
        if (!VincularParametro(dados.paramByName(nome), entrada))
            throw TErroEtiqueta(QStringLiteral("Atenção Problemas no parâmetro ") + nome +
                                QStringLiteral(" com valor ") + entrada.valor.toString() +
                                QStringLiteral(" e tipo de dados ") + QString::number(int(entrada.tipoDados)));
    }

    db::openReadOnly(dados);
    const QStringList colunas = dados.fieldNames();
    int enviadas = 0;
    for (; !dados.eof(); dados.next()) {
        QString etiqueta = modelo;
        bool decodificado = false;
        for (int c = 0; c < colunas.size(); ++c) {
            const db::Field campo = dados.field(c);
            Substituir(etiqueta, QStringLiteral("<<") + colunas[c] + QStringLiteral(">>"), TextoCampo(campo));
            if (Substituir(etiqueta, QStringLiteral("<<UNICODE ") + colunas[c] + QStringLiteral(">>"),
                           HexParaTexto(campo.asString().toLatin1())))
                decodificado = true;
        }
        try {
            EnviarTextoPorta(etiqueta, portaImpressora, decodificado);
        } catch (const TErroEtiqueta &erro) {
            // A later row failing leaves the earlier ones printed.
            throw TErroEtiqueta(QString::fromUtf8(erro.what()), erro.envioIniciado() || enviadas > 0);
        }
        ++enviadas;
    }
    // One use per label, as each row is one label.
    for (int n = 0; n < enviadas; ++n)
        RegistrarUsoLayout(BancoEtiqueta, idLayout);
    return true;
}
