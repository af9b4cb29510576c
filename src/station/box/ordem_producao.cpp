#include "station/box/ordem_producao.h"

#include "db/database_error.h"
#include "host/database_routines.h"
#include "station/box/datas_caixa.h"
#include "station/box/montagem_caixa.h"
#include "station/box/mensagens_erro.h"

namespace {

const int ChaveOrdens = 9;


// The process picked on the form; 0 accepts items of any process.
double processoSelecionado(const TParametrosExecucao &execucao)
{
    if (!execucao.Q_Processo->isActive())
        return 0;
    return execucao.Q_Processo->fieldByName(QStringLiteral("id_processo")).asFloat();
}

// The order keys come as text padded by to_char; the list stores numbers.
void gravarOrdens(db::Query &ordens)
{
    LimpaClausulaIn(ChaveOrdens);
    for (ordens.first(); !ordens.eof(); ordens.next()) {
        const QString chave = ordens.fieldByName(QStringLiteral("id_tabela_pcp")).asString().trimmed();
        if (!chave.isEmpty())
            GravaClausulaIn(ChaveOrdens, chave.toDouble());
    }
    ordens.first();
}

bool temOrdem(const db::Query &ordens)
{
    return !ordens.isEmpty() && !ordens.fieldByName(QStringLiteral("id_tabela_pcp")).isNull();
}

} // namespace

void BuscarOrdemProducao(const TParametrosExecucao &execucao, TConsultasCaixa &consultas, TEstadoExecucao &estadoExecucao,
                         TCamposCaixa &caixa, const QString &codigoProduto)
{
    // A reprocessing line keeps the order of the previous box.
    if (caixa.Operacao == QLatin1String("RE"))
        return;
    db::Query &padrao = consultas.Q_OrdemProducaoDefault;
    db::Query &prioridade = consultas.Q_Prioridade_OP;
    db::Query &ordens = consultas.Q_OrdemProducao;
    prioridade.close();
    padrao.close();
    padrao.paramByName(QStringLiteral("codigo_empresa"))
        .setAsFloat(execucao.Q_Empresa->fieldByName(QStringLiteral("codigo_empresa")).asFloat());
    padrao.paramByName(QStringLiteral("codigo_produto"))
        .setAsString(!caixa.FCodigoProduto.isEmpty() && !codigoProduto.isEmpty() ? codigoProduto : QStringLiteral("0"));
    // Reopened for the time of this box, which decides the production day.
    execucao.AbrirParametros(caixa.vEmpresa);
    padrao.paramByName(QStringLiteral("data")).setAsDateTime(QDateTime(DiaProducaoAtual(execucao), QTime(0, 0)));
    padrao.paramByName(QStringLiteral("id_linha_producao")).setAsInteger(estadoExecucao.vLinhaProducao);
    padrao.paramByName(QStringLiteral("id_processo")).setAsFloat(processoSelecionado(execucao));
    padrao.open();

    if (temOrdem(padrao) &&
        consultas.Q_LinhaProducao.fieldByName(QStringLiteral("tipo_processo")).asString() != QLatin1String("I")) {
        estadoExecucao.generica = padrao.fieldByName(QStringLiteral("generica")).asFloat();
        gravarOrdens(padrao);
    } else {
        prioridade.paramByName(QStringLiteral("id_linha_producao")).setAsInteger(estadoExecucao.vLinhaProducao);
        prioridade.paramByName(QStringLiteral("codigo_produto")).setAsString(caixa.FCodigoProduto);
        prioridade.paramByName(QStringLiteral("id_processo")).setAsFloat(processoSelecionado(execucao));
        prioridade.open();
        if (temOrdem(prioridade))
            estadoExecucao.generica = prioridade.fieldByName(QStringLiteral("generica")).asFloat();
        else
            BuscarOrdemPrioridade(execucao, consultas, estadoExecucao, caixa);
        gravarOrdens(prioridade);
    }

    ordens.close();
    ordens.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(caixa.FCodigoProduto);
    ordens.open();
    ordens.first();
    if (ordens.fieldByName(QStringLiteral("ID_TABELA_PCP")).asFloat() == 0)
        caixa.vERRO = mensagens_erro::ERROR_0006;
}

void BuscarOrdemPrioridade(const TParametrosExecucao &execucao, TConsultasCaixa &consultas,
                           TEstadoExecucao &estadoExecucao, const TCamposCaixa &caixa)
{
    db::Query &prioridade = consultas.Q_Prioridade_OP;
    // The code may come with blanks around it from the conveyor.
    prioridade.close();
    prioridade.paramByName(QStringLiteral("id_linha_producao")).setAsInteger(estadoExecucao.vLinhaProducao);
    prioridade.paramByName(QStringLiteral("codigo_produto")).setAsString(caixa.FCodigoProduto.trimmed());
    prioridade.paramByName(QStringLiteral("id_processo")).setAsFloat(processoSelecionado(execucao));
    prioridade.open();
    if (temOrdem(prioridade))
        estadoExecucao.generica = prioridade.fieldByName(QStringLiteral("generica")).asFloat();
}

void CarregarDetalhesProduto(const TParametrosExecucao &execucao, TConsultasCaixa &consultas,
                             TEstadoExecucao &estadoExecucao, TCamposCaixa &caixa, const QString &codigoProduto)
{
    db::Query &ordens = consultas.Q_OrdemProducao;
    db::Query &detalhes = consultas.Q_DetalhesProduto;
    if (codigoProduto.isEmpty() || codigoProduto == QLatin1String("0"))
        return;
    BuscarOrdemProducao(execucao, consultas, estadoExecucao, caixa, codigoProduto);
    detalhes.close();

    const bool ordemAberta = ordens.isActive() && !ordens.isEmpty();
    const double ordem =
        ordemAberta ? ordens.fieldByName(QStringLiteral("ID_TABELA_PCP")).asFloat() : 0;
    // An order without an item of the product cannot take the box: it would be
    // recorded without item or product.
    if (ordem == 0 || ordens.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).isNull()) {
        detalhes.paramByName(QStringLiteral("ORDEM_PRODUCAO")).setAsFloat(0);
        caixa.vERRO = mensagens_erro::ERROR_0006;
        return;
    }
    caixa.numero_op = ordens.fieldByName(QStringLiteral("ID_TABELA_PCP")).asString();
    detalhes.paramByName(QStringLiteral("ORDEM_PRODUCAO")).setAsFloat(ordem);
    detalhes.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP"))
        .setAsFloat(ordens.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asFloat());
    detalhes.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(codigoProduto);
    // Oracle read an empty text as null, which matches no origin.
    if (estadoExecucao.Origem.isEmpty())
        detalhes.paramByName(QStringLiteral("ORIGEM")).clear(db::ParamType::Text);
    else
        detalhes.paramByName(QStringLiteral("ORIGEM")).setAsString(estadoExecucao.Origem);
    detalhes.open();
    // Without the product row the box would be recorded without a product.
    if (detalhes.isEmpty()) {
        caixa.vERRO = mensagens_erro::ERROR_0006;
        return;
    }

    db::Query item(QStringLiteral("data_base"));
    item.addLine(QStringLiteral(" SELECT i.situacao, i.quantidade_produzida, i.id_processo"));
    item.addLine(QStringLiteral("   FROM talvo_pcp.item_tabela_pcp i, talvo_ven.produto p"));
    item.addLine(QStringLiteral("  WHERE i.sequencial_produto = p.sequencial_produto"));
    item.addLine(QStringLiteral("    AND i.id_item_tabela_pcp = :id_item_tabela_pcp"));
    item.paramByName(QStringLiteral("id_item_tabela_pcp"))
        .setAsInteger(detalhes.fieldByName(QStringLiteral("id_item_tabela_pcp")).asInteger());
    item.open();
    if (item.fieldByName(QStringLiteral("situacao")).asString() == QLatin1String("C")) {
        caixa.vERRO = mensagens_erro::ERROR_0016;
        return;
    }
    caixa.vIdProcesso = item.fieldByName(QStringLiteral("id_processo")).asFloat();

    estadoExecucao.idioma_padrao = detalhes.fieldByName(QStringLiteral("id_idioma")).asFloat();
    caixa.FSequencialProduto = detalhes.fieldByName(QStringLiteral("sequencial_produto")).asString();

    if (caixa.Operacao != QLatin1String("RE") && caixa.v_origem != QLatin1String("T")) {
        // An item without lot parameters must not inherit the previous box's.
        const db::Field idParametroLote = detalhes.fieldByName(QStringLiteral("id_parametro_lote"));
        estadoExecucao.parametro_lote = idParametroLote.asFloat();
        estadoExecucao.operacao_lote = idParametroLote.isNull()
                            ? QString()
                            : detalhes.fieldByName(QStringLiteral("operacao_lote")).asString();
        estadoExecucao.numero_lote = idParametroLote.isNull()
                          ? QString()
                          : detalhes.fieldByName(QStringLiteral("numero_lote")).asString();
    }

    const double pesoBruto = detalhes.fieldByName(QStringLiteral("peso_bruto")).asFloat();
    const double limiteMaximo = detalhes.fieldByName(QStringLiteral("limite_maximo_peso")).asFloat();
    const double limiteMinimo = detalhes.fieldByName(QStringLiteral("limite_minimo_peso")).asFloat();
    caixa.peso_maximo = limiteMaximo > 0 ? limiteMaximo : pesoBruto * 1.7;
    caixa.peso_minimo = limiteMinimo > 0 ? limiteMinimo : pesoBruto * 0.7;
    caixa.peca_minima = detalhes.fieldByName(QStringLiteral("qtd_minima_pecas")).asFloat();
    caixa.peca_maxima = detalhes.fieldByName(QStringLiteral("qtd_maxima_pecas")).asFloat();

    CalcularDatas(execucao, consultas, caixa);
    caixa.data_Validade = ValidadeCaixa(detalhes, estadoExecucao, caixa);
    caixa.sexo = detalhes.fieldByName(QStringLiteral("sexo")).asString();

    CalcularTaras(execucao, consultas, caixa);

    caixa.utilizaControlePC = false;
    if (detalhes.fieldByName(QStringLiteral("OPERACAO")).asString() == QLatin1String("P")) {
        // The piece control is advisory: without a destination it stays off.
        try {
            db::Query destino;
            const db::Field ordemVenda = detalhes.fieldByName(QStringLiteral("ID_ORDEM_VENDA"));
            if (ordemVenda.isNull()) {
                destino.addLine(QStringLiteral("SELECT /*PRG# 4902*/ UTILIZA_CONTROLE_PECA ,DATA_PRODUCAO_DATA_ABATE"));
                destino.addLine(QStringLiteral("  FROM TALVO_PEC.DESTINO_ABATE DA"));
                destino.addLine(QStringLiteral(" WHERE DA.MERCADO_INTERNO = 1"));
                destino.addLine(QStringLiteral("   AND DA.TIPO_DESTINO = 'D' "));
            } else {
                destino.addLine(QStringLiteral("SELECT /*PRG# 4902*/ UTILIZA_CONTROLE_PECA ,DATA_PRODUCAO_DATA_ABATE"));
                destino.addLine(QStringLiteral("  FROM TALVO_PEC.DESTINO_ABATE DA, TALVO_VEN.ORDEM_VENDA OV"));
                destino.addLine(QStringLiteral(" WHERE OV.ID_DESTINO_ABATE = DA.ID_DESTINO_ABATE"));
                destino.addLine(QStringLiteral("   AND OV.ID_ORDEM_VENDA = :ID_ORDEM_VENDA"));
                destino.paramByName(QStringLiteral("ID_ORDEM_VENDA")).setAsFloat(ordemVenda.asFloat());
            }
            destino.open();
            if (!destino.isEmpty()) {
                caixa.utilizaControlePC =
                    destino.fieldByName(QStringLiteral("UTILIZA_CONTROLE_PECA")).asFloat() == 1 &&
                    consultas.Q_LinhaProducao.fieldByName(QStringLiteral("DESATIVAR_CONTROLE_PC_PRODUZ")).asFloat() == 0;
            }
        } catch (const db::DatabaseError &) {
            caixa.utilizaControlePC = false;
        }
    }
}

void VerificaQuantidadeProduzida(const TConsultasCaixa &consultas, const TCamposCaixa &caixa)
{
    const bool unidades =
        consultas.Q_DetalhesProduto.fieldByName(QStringLiteral("tipo_unidade_medida")).asString() == QLatin1String("U");
    db::Query produzido;
    produzido.addLine(unidades ? QStringLiteral("SELECT /*PRG# 4902*/ * FROM(") : QStringLiteral("SELECT * FROM("));
    produzido.addLine(QStringLiteral(" SELECT p.codigo_produto, nvl(i.quantidade_produzir,0) quantidade_produzir,"));
    produzido.addLine(unidades ? QStringLiteral("        (SELECT count(1)") : QStringLiteral("        (SELECT sum(peso)"));
    produzido.addLine(QStringLiteral("           FROM talvo_pcp.lote_entrada l"));
    produzido.addLine(QStringLiteral("          WHERE l.id_item_tabela_pcp = i.id_item_tabela_pcp"));
    produzido.addLine(QStringLiteral("            AND l.producao = 1 ) quantidade_produzida"));
    produzido.addLine(QStringLiteral("   FROM talvo_pcp.item_tabela_pcp i, talvo_ven.produto p"));
    produzido.addLine(QStringLiteral("  WHERE i.sequencial_produto = p.sequencial_produto"));
    produzido.addLine(QStringLiteral("    AND i.id_item_tabela_pcp = :id_item_tabela_pcp"));
    // PostgreSQL wants a name on the derived table.
    produzido.addLine(QStringLiteral("    AND p.codigo_produto = :codigo_produto ) produzido"));
    produzido.paramByName(QStringLiteral("id_item_tabela_pcp"))
        .setAsFloat(consultas.Q_DetalhesProduto.fieldByName(QStringLiteral("id_item_tabela_pcp")).asFloat());
    produzido.paramByName(QStringLiteral("codigo_produto")).setAsString(caixa.FCodigoProduto);
    produzido.open();
    // No row means the item is not this product's: nothing to close.
    if (produzido.isEmpty())
        return;
    if (produzido.fieldByName(QStringLiteral("quantidade_produzir")).asFloat() >
        produzido.fieldByName(QStringLiteral("quantidade_produzida")).asFloat())
        return;

    db::Query concluir;
    concluir.addLine(QStringLiteral(" update /*PRG# 4902*/ talvo_pcp.item_tabela_pcp"));
    concluir.addLine(QStringLiteral("    set situacao = 'C'"));
    concluir.addLine(QStringLiteral("  where id_item_tabela_pcp = :id_item_tabela_pcp"));
    concluir.addLine(QStringLiteral("    and sequencial_produto = :sequencial_produto "));
    concluir.paramByName(QStringLiteral("id_item_tabela_pcp"))
        .setAsFloat(consultas.Q_DetalhesProduto.fieldByName(QStringLiteral("id_item_tabela_pcp")).asFloat());
    concluir.paramByName(QStringLiteral("sequencial_produto"))
        .setAsFloat(consultas.Q_DetalhesProduto.fieldByName(QStringLiteral("sequencial_produto")).asFloat());
    concluir.execSql();
}
