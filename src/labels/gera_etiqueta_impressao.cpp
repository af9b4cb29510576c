#include "labels/gera_etiqueta_testeira.h"

#include "db/query.h"
#include "labels/erro_etiqueta.h"
#include "labels/etiqueta_zpl.h"
#include "labels/formato_numero.h"
#include "labels/parametros_etiqueta.h"

namespace {

// Ends the run after the missing-layout message.
struct TLayoutInexistente {};

} // namespace

bool TGeraEtiquetaTesteira::ImprimirEtiqueta(bool secundaria)
{
    double id = etiqueta.idLayoutImpressao;
    if (secundaria) {
        if (qint64(etiqueta.idLayoutImpressaoSecundaria) <= 0)
            return true;
        id = etiqueta.idLayoutImpressaoSecundaria;
    }

    db::Query q(dataBaseNameThread);
    q.addLine(QStringLiteral("SELECT L.ID_LAYOUT_EXP, L.DESCRICAO, L.PREFIXO, L.EXTENSAO, L.TIPO, L.ID_IDIOMA, "));
    q.addLine(QStringLiteral("       L.SQL, L.ATIVO, NVL(L.NOVO_LAYOUT, 0) NOVO_LAYOUT "));
    q.addLine(QStringLiteral("  FROM TALVO_VEN.LAYOUT_EXP L "));
    q.addLine(QStringLiteral(" WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT "));
    q.paramByName(QStringLiteral("ID_LAYOUT")).setAsFloat(id);
    q.open();
    if (q.isEmpty()) {
        mensagem.Preparar(QStringLiteral("Verifique a existência do Layout Informado(") + TextoNumero(id) +
                              QStringLiteral(")!"),
                          20, true);
        MostrarMensagem();
        throw TLayoutInexistente();
    }
    TLayoutExp layout;
    layout.id = q.fieldByName(QStringLiteral("ID_LAYOUT_EXP")).asFloat();
    layout.descricao = q.fieldByName(QStringLiteral("DESCRICAO")).asString();
    layout.sql = q.fieldByName(QStringLiteral("SQL")).asString();
    layout.ativo = int(q.fieldByName(QStringLiteral("ATIVO")).asInteger());
    layout.novoLayout = int(q.fieldByName(QStringLiteral("NOVO_LAYOUT")).asInteger());

    bool impressa = false;
    if (layout.novoLayout == 1) {
        try {
            impressa = ImprimirEtiquetaZPL(ParametrosLayout(layout.sql), etiqueta.portaImpressora,
                                           etiqueta.sqlFixaImpressao, id, QString());
        } catch (const std::exception &erro) {
            const auto *envio = dynamic_cast<const TErroEtiqueta *>(&erro);
            if (!secundaria && envio && envio->envioIniciado())
                envioIncerto = true;
            mensagem.Preparar(QString::fromUtf8(erro.what()), 20, true);
            MostrarMensagem();
            impressa = false;
        }
    } else {
        impressa = ImprimirLayoutCampoACampo(layout, secundaria);
    }
    etiquetaImpressa = impressa;
    return impressa;
}
