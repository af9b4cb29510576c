#include "host/relacao_inconsistencias.h"

report::Report RelacaoInconsistenciasContabilizacao(db::Query &inconsistencias, const QString &empresa,
                                                    const QString &periodo)
{
    using namespace report;
    Report relatorio;
    relatorio.title = QStringLiteral("Relação Inconsistências Contabilização");
    relatorio.pageSize = QPageSize(QPageSize::A4);
    relatorio.margins = QMarginsF(6.35, 6.35, 6.35, 19.05);
    relatorio.data = &inconsistencias;

    const QFont titulo = font(14, true);
    const QFont rotulo = font(9, true);
    const QFont valor = font(9);
    const QFont coluna = font(8, true);
    const QFont detalhe = font(8);

    // Columns across the 197 mm between the margins: x and width.
    struct Coluna {
        QString titulo;
        QString campo;
        double x;
        double largura;
    };
    const QList<Coluna> colunas = {
        {QStringLiteral("Empresa"), QStringLiteral("CODIGO_EMPRESA"), 0, 14},
        {QStringLiteral("Espécie"), QStringLiteral("ESPECIE"), 15, 25},
        {QStringLiteral("Documento"), QStringLiteral("DOCUMENTO"), 41, 28},
        {QStringLiteral("Descrição"), QStringLiteral("DESCRICAO_ERRO"), 70, 80},
        {QStringLiteral("Data"), QStringLiteral("DATA"), 151, 20},
        {QStringLiteral("Chave"), QStringLiteral("CHAVE"), 172, 25},
    };

    relatorio.header.height = 31;
    relatorio.header.elements = {
        text(QRectF(0, 0, 197, 8), relatorio.title, titulo, Qt::AlignCenter),
        text(QRectF(0, 11, 18, 5), QStringLiteral("Empresa:"), rotulo),
        text(QRectF(18, 11, 150, 5), empresa, valor),
        text(QRectF(0, 16, 18, 5), QStringLiteral("Período:"), rotulo),
        text(QRectF(18, 16, 100, 5), periodo, valor),
        line(QRectF(0, 23, 197, 0)),
        line(QRectF(0, 30, 197, 0)),
    };
    relatorio.detail.height = 5;
    for (const Coluna &c : colunas) {
        relatorio.header.elements.append(text(QRectF(c.x, 24, c.largura, 5), c.titulo, coluna));
        if (c.campo == QLatin1String("DESCRICAO_ERRO"))
            relatorio.detail.elements.append(wrappedField(QRectF(c.x, 0.5, c.largura, 4.5), c.campo, detalhe));
        else
            relatorio.detail.elements.append(field(QRectF(c.x, 0.5, c.largura, 4.5), c.campo, detalhe));
    }

    relatorio.footer.height = 7;
    relatorio.footer.elements = {
        line(QRectF(0, 0.5, 197, 0)),
        text(QRectF(0, 1.5, 80, 5), QStringLiteral("Talvo - Sistemas Corporativos - RB"), detalhe),
        text(QRectF(95, 1.5, 15, 5), QStringLiteral("Emissão:"), detalhe, Qt::AlignRight | Qt::AlignVCenter),
        systemText(QRectF(111, 1.5, 40, 5), Content::PrintDateTime, detalhe),
        text(QRectF(170, 1.5, 12, 5), QStringLiteral("Pag.:"), detalhe, Qt::AlignRight | Qt::AlignVCenter),
        systemText(QRectF(183, 1.5, 14, 5), Content::PageNumber, detalhe),
    };
    return relatorio;
}
