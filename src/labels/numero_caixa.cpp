#include "labels/gravacao_lote.h"

#include "db/query.h"
#include "host/database_routines.h"
#include "labels/etiqueta.h"
#include "labels/formato_numero.h"

#include <QLocale>

QString TGravacaoLote::GerarNumeroCaixa()
{
    try {
        // The line's plant code and company, and the box-number settings of
        // that company, in one read (no settings: an empty format).
        db::Query linha(m_dataBaseName);
        linha.addLine(QStringLiteral(" select /*PRG #8214*/ lp.codigo_fabrica, lp.codigo_empresa, p.*, e.sif, p.imprime_empresa "));
        linha.addLine(QStringLiteral("   from talvo_pcp.linha_producao lp "));
        linha.addLine(QStringLiteral("   left join (talvo_pcp.parametro_numero_etiqueta p "));
        linha.addLine(QStringLiteral("              join talvo_fis.empresa e on p.codigo_empresa = e.codigo_empresa) "));
        linha.addLine(QStringLiteral("     on e.codigo_empresa = lp.codigo_empresa "));
        linha.addLine(QStringLiteral("  where lp.id_linha_producao = :id_linha_producao "));
        linha.paramByName(QStringLiteral("id_linha_producao")).setAsFloat(etiqueta.idLinhaProducao);
        linha.open();
        etiqueta.codigoFabricaCodBar = linha.fieldByName(QStringLiteral("codigo_fabrica")).asString();
        const QString formato = linha.fieldByName(QStringLiteral("formato_numero_caixa")).asString();
        const qint64 imprimeEmpresa = linha.fieldByName(QStringLiteral("imprime_empresa")).asInteger();

        const double numero = ProximoSequencial(QStringLiteral("TALVO_PCP.SQ_NUMERO_CAIXA"));
        QString caixa = FormatarNumero(numero, formato.isEmpty() ? QStringLiteral("00000000") : formato);
        if (imprimeEmpresa == 1) {
            bool numerico = false;
            const double fabrica = QLocale().toDouble(etiqueta.codigoFabricaCodBar.trimmed(), &numerico);
            if (!numerico)
                return QString();
            caixa += FormatarNumero(fabrica, QStringLiteral("000"));
        }
        return caixa;
    } catch (const std::exception &) {
        return QString();
    }
}
