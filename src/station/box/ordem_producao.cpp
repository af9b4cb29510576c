#include "db/database_error.h"
#include "host/database_routines.h"
#include "station/box/datas_caixa.h"
#include "station/form/estado_estacao.h"
#include "station/links/mensagens_erro.h"
#include "station/thread_leitura.h"

namespace {

const int ChaveOrdens = 9;


// The process picked on the form; 0 accepts items of any process.
double processoSelecionado(const TEstadoEstacao &estado)
{
    if (!estado.Q_Processo.isActive())
        return 0;
    return estado.Q_Processo.fieldByName(QStringLiteral("id_processo")).asFloat();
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

void TThreadLeitura::BuscarOrdemProducao(const QString &codigoProduto)
{
    // A reprocessing line keeps the order of the previous box.
    if (Operacao == QLatin1String("RE"))
        return;
    Q_Prioridade_OP.close();
    Q_OrdemProducaoDefault.close();
    Q_OrdemProducaoDefault.paramByName(QStringLiteral("codigo_empresa"))
        .setAsFloat(estado.Q_Empresa.fieldByName(QStringLiteral("codigo_empresa")).asFloat());
    Q_OrdemProducaoDefault.paramByName(QStringLiteral("codigo_produto"))
        .setAsString(!FCodigoProduto.isEmpty() && !codigoProduto.isEmpty() ? codigoProduto : QStringLiteral("0"));
    // Reopened for the time of this box, which decides the production day.
    estado.AbrirParametros(vEmpresa);
    Q_OrdemProducaoDefault.paramByName(QStringLiteral("data")).setAsDateTime(QDateTime(DiaProducaoAtual(*this), QTime(0, 0)));
    Q_OrdemProducaoDefault.paramByName(QStringLiteral("id_linha_producao")).setAsInteger(vLinhaProducao);
    Q_OrdemProducaoDefault.paramByName(QStringLiteral("id_processo")).setAsFloat(processoSelecionado(estado));
    Q_OrdemProducaoDefault.open();

    if (temOrdem(Q_OrdemProducaoDefault) &&
        Q_LinhaProducao.fieldByName(QStringLiteral("tipo_processo")).asString() != QLatin1String("I")) {
        generica = Q_OrdemProducaoDefault.fieldByName(QStringLiteral("generica")).asFloat();
        gravarOrdens(Q_OrdemProducaoDefault);
    } else {
        Q_Prioridade_OP.paramByName(QStringLiteral("id_linha_producao")).setAsInteger(vLinhaProducao);
        Q_Prioridade_OP.paramByName(QStringLiteral("codigo_produto")).setAsString(FCodigoProduto);
        Q_Prioridade_OP.paramByName(QStringLiteral("id_processo")).setAsFloat(processoSelecionado(estado));
        Q_Prioridade_OP.open();
        if (temOrdem(Q_Prioridade_OP))
            generica = Q_Prioridade_OP.fieldByName(QStringLiteral("generica")).asFloat();
        else
            BuscarOrdemPrioridade();
        gravarOrdens(Q_Prioridade_OP);
    }

    Q_OrdemProducao.close();
    Q_OrdemProducao.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(FCodigoProduto);
    Q_OrdemProducao.open();
    Q_OrdemProducao.first();
    if (Q_OrdemProducao.fieldByName(QStringLiteral("ID_TABELA_PCP")).asFloat() == 0)
        vERRO = mensagens_erro::ERROR_0006;
}

void TThreadLeitura::BuscarOrdemPrioridade()
{
    // The code may come with blanks around it from the conveyor.
    Q_Prioridade_OP.close();
    Q_Prioridade_OP.paramByName(QStringLiteral("id_linha_producao")).setAsInteger(vLinhaProducao);
    Q_Prioridade_OP.paramByName(QStringLiteral("codigo_produto")).setAsString(FCodigoProduto.trimmed());
    Q_Prioridade_OP.paramByName(QStringLiteral("id_processo")).setAsFloat(processoSelecionado(estado));
    Q_Prioridade_OP.open();
    if (temOrdem(Q_Prioridade_OP))
        generica = Q_Prioridade_OP.fieldByName(QStringLiteral("generica")).asFloat();
}

void TThreadLeitura::CarregarDetalhesProduto(const QString &codigoProduto)
{
    if (codigoProduto.isEmpty() || codigoProduto == QLatin1String("0"))
        return;
    BuscarOrdemProducao(codigoProduto);
    Q_DetalhesProduto.close();

    const bool ordemAberta = Q_OrdemProducao.isActive() && !Q_OrdemProducao.isEmpty();
    const double ordem =
        ordemAberta ? Q_OrdemProducao.fieldByName(QStringLiteral("ID_TABELA_PCP")).asFloat() : 0;
    // An order without an item of the product cannot take the box: it would be
    // recorded without item or product.
    if (ordem == 0 || Q_OrdemProducao.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).isNull()) {
        Q_DetalhesProduto.paramByName(QStringLiteral("ORDEM_PRODUCAO")).setAsFloat(0);
        vERRO = mensagens_erro::ERROR_0006;
        return;
    }
    numero_op = Q_OrdemProducao.fieldByName(QStringLiteral("ID_TABELA_PCP")).asString();
    Q_DetalhesProduto.paramByName(QStringLiteral("ORDEM_PRODUCAO")).setAsFloat(ordem);
    Q_DetalhesProduto.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP"))
        .setAsFloat(Q_OrdemProducao.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asFloat());
    Q_DetalhesProduto.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(codigoProduto);
    // Oracle read an empty text as null, which matches no origin.
    if (Origem.isEmpty())
        Q_DetalhesProduto.paramByName(QStringLiteral("ORIGEM")).clear(db::ParamType::Text);
    else
        Q_DetalhesProduto.paramByName(QStringLiteral("ORIGEM")).setAsString(Origem);
    Q_DetalhesProduto.open();
    // Without the product row the box would be recorded without a product.
    if (Q_DetalhesProduto.isEmpty()) {
        vERRO = mensagens_erro::ERROR_0006;
        return;
    }

    db::Query item(QStringLiteral("data_base"));
    item.addLine(QStringLiteral(" SELECT i.situacao, i.quantidade_produzida, i.id_processo"));
    item.addLine(QStringLiteral("   FROM talvo_pcp.item_tabela_pcp i, talvo_ven.produto p"));
    item.addLine(QStringLiteral("  WHERE i.sequencial_produto = p.sequencial_produto"));
    item.addLine(QStringLiteral("    AND i.id_item_tabela_pcp = :id_item_tabela_pcp"));
    item.paramByName(QStringLiteral("id_item_tabela_pcp"))
        .setAsInteger(Q_DetalhesProduto.fieldByName(QStringLiteral("id_item_tabela_pcp")).asInteger());
    item.open();
    if (item.fieldByName(QStringLiteral("situacao")).asString() == QLatin1String("C")) {
        vERRO = mensagens_erro::ERROR_0016;
        return;
    }
    vIdProcesso = item.fieldByName(QStringLiteral("id_processo")).asFloat();

    idioma_padrao = Q_DetalhesProduto.fieldByName(QStringLiteral("id_idioma")).asFloat();
    FSequencialProduto = Q_DetalhesProduto.fieldByName(QStringLiteral("sequencial_produto")).asString();

    if (Operacao != QLatin1String("RE") && v_origem != QLatin1String("T")) {
        // An item without lot parameters must not inherit the previous box's.
        const db::Field idParametroLote = Q_DetalhesProduto.fieldByName(QStringLiteral("id_parametro_lote"));
        parametro_lote = idParametroLote.asFloat();
        operacao_lote = idParametroLote.isNull()
                            ? QString()
                            : Q_DetalhesProduto.fieldByName(QStringLiteral("operacao_lote")).asString();
        numero_lote = idParametroLote.isNull()
                          ? QString()
                          : Q_DetalhesProduto.fieldByName(QStringLiteral("numero_lote")).asString();
    }

    const double pesoBruto = Q_DetalhesProduto.fieldByName(QStringLiteral("peso_bruto")).asFloat();
    const double limiteMaximo = Q_DetalhesProduto.fieldByName(QStringLiteral("limite_maximo_peso")).asFloat();
    const double limiteMinimo = Q_DetalhesProduto.fieldByName(QStringLiteral("limite_minimo_peso")).asFloat();
    peso_maximo = limiteMaximo > 0 ? limiteMaximo : pesoBruto * 1.7;
    peso_minimo = limiteMinimo > 0 ? limiteMinimo : pesoBruto * 0.7;
    peca_minima = Q_DetalhesProduto.fieldByName(QStringLiteral("qtd_minima_pecas")).asFloat();
    peca_maxima = Q_DetalhesProduto.fieldByName(QStringLiteral("qtd_maxima_pecas")).asFloat();

    CalcularDatas();
    data_Validade = ValidadeCaixa(*this);
    sexo = Q_DetalhesProduto.fieldByName(QStringLiteral("sexo")).asString();

    CalcularTaras();

    utilizaControlePC = false;
    if (Q_DetalhesProduto.fieldByName(QStringLiteral("OPERACAO")).asString() == QLatin1String("P")) {
        // The piece control is advisory: without a destination it stays off.
        try {
            db::Query destino;
            const db::Field ordemVenda = Q_DetalhesProduto.fieldByName(QStringLiteral("ID_ORDEM_VENDA"));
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
                utilizaControlePC =
                    destino.fieldByName(QStringLiteral("UTILIZA_CONTROLE_PECA")).asFloat() == 1 &&
                    Q_LinhaProducao.fieldByName(QStringLiteral("DESATIVAR_CONTROLE_PC_PRODUZ")).asFloat() == 0;
            }
        } catch (const db::DatabaseError &) {
            utilizaControlePC = false;
        }
    }
}

void TThreadLeitura::VerificaQuantidadeProduzida()
{
    const bool unidades =
        Q_DetalhesProduto.fieldByName(QStringLiteral("tipo_unidade_medida")).asString() == QLatin1String("U");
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
        .setAsFloat(Q_DetalhesProduto.fieldByName(QStringLiteral("id_item_tabela_pcp")).asFloat());
    produzido.paramByName(QStringLiteral("codigo_produto")).setAsString(FCodigoProduto);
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
        .setAsFloat(Q_DetalhesProduto.fieldByName(QStringLiteral("id_item_tabela_pcp")).asFloat());
    concluir.paramByName(QStringLiteral("sequencial_produto"))
        .setAsFloat(Q_DetalhesProduto.fieldByName(QStringLiteral("sequencial_produto")).asFloat());
    concluir.execSql();
}
