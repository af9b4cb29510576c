#include "labels/gravacao_lote.h"

#include "db/query.h"
#include "host/database_routines.h"
#include "labels/etiqueta.h"
#include "labels/formato_numero.h"
#include "labels/vinculo_parametro.h"

#include <QLocale>

QString TGravacaoLote::GerarNumeroCaixa()
{
    try {
        // The line's plant code and company, from one read of its row.
        db::Query linha(m_dataBaseName);
        linha.addLine(QStringLiteral(" select /*PRG #8214*/ lp.codigo_fabrica, lp.codigo_empresa "));
        linha.addLine(QStringLiteral("  from talvo_pcp.linha_producao lp "));
        linha.addLine(QStringLiteral(" where lp.id_linha_producao = :id_linha_producao "));
        linha.paramByName(QStringLiteral("id_linha_producao")).setAsFloat(etiqueta.idLinhaProducao);
        linha.open();
        etiqueta.codigoFabricaCodBar = linha.fieldByName(QStringLiteral("codigo_fabrica")).asString();
        const QVariant empresa = linha.isEmpty() ? QVariant() : linha.fieldByName(QStringLiteral("codigo_empresa")).asVariant();
        db::Query parametros(m_dataBaseName);
        parametros.addLine(QStringLiteral(" select /*PRG #8214*/ p.*, e.sif, p.imprime_empresa "));
        parametros.addLine(QStringLiteral("  from talvo_pcp.parametro_numero_etiqueta p, "));
        parametros.addLine(QStringLiteral("       talvo_fis.empresa e "));
        parametros.addLine(QStringLiteral(" where p.codigo_empresa = e.codigo_empresa "));
        parametros.addLine(QStringLiteral("   and e.codigo_empresa = :codigo_empresa "));
        VincularDouble(parametros.paramByName(QStringLiteral("codigo_empresa")), empresa);
        parametros.open();
        const QString formato = parametros.fieldByName(QStringLiteral("formato_numero_caixa")).asString();
        const qint64 imprimeEmpresa = parametros.fieldByName(QStringLiteral("imprime_empresa")).asInteger();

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
