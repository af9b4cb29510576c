/*
 * Builds and removes the small plant the box tests work on, and prepares what a box step receives
 * during a run. SetUp clears the key ranges, inserts the plant and calls linha, which opens the
 * configuration datasets and ties them to execucao, consultas and estadoExecucao. A test then
 * calls resolverOrdem, which fills caixa through prepararCaixa and runs CarregarDetalhesProduto on
 * it. The datasets are opened once per linha call, so a test that changes configuration rows later
 * has to consider what was already read.
 */
#include "cadastro_caixa.h"

#include "db/query.h"
#include "devices/parametrizacao_periferico_sql.h"
#include "station/box/ordem_producao.h"
#include "station/form/consultas_formulario.h"

// Rows that refer to others go before the rows they name: pre-labels before lots, order items
// before orders and products, lines before the company. Orders 118 and 120 lie outside the 71xxx
// range and are listed by number. A test that inserts keys elsewhere has to extend these deletes.
void CaixaTeste::limpar()
{
    db.exec(QStringLiteral(
        "delete from talvo_pcp.lote_entrada where id_linha_producao between 710 and 719;"
        "delete from talvo_pcp.producao_automatica where id_linha_producao between 710 and 719;"
        "delete from talvo_pcp.pre_etiqueta where id_linha_producao between 710 and 719;"
        "delete from talvo_pcp.lote_separacao where codigo_empresa = 71 or sequencial_produto between 7100 and 7199;"
        "delete from talvo_pcp.item_tabela_pcp where id_tabela_pcp between 71000 and 71999 or id_tabela_pcp in (118, 120);"
        "delete from talvo_pcp.tabela_pcp where id_tabela_pcp between 71000 and 71999 or id_tabela_pcp in (118, 120);"
        "delete from talvo_ven.produto where sequencial_produto between 7100 and 7199;"
        "delete from talvo_ven.embalagem where id_embalagem between 71 and 79;"
        "delete from talvo_ven.layout_exp where id_layout_exp between 71 and 79;"
        "delete from talvo_mat.material where codigo_material between 71 and 79;"
        "delete from talvo_ven.linha where sequencial_linha = 71;"
        "delete from talvo_ven.ordem_venda where id_ordem_venda between 7100 and 7199;"
        "delete from talvo_pec.destino_abate where id_destino_abate between 71 and 79;"
        "delete from talvo_pcp.parametro_lote where id_parametro_lote between 71 and 79;"
        "delete from talvo_pcp.parametro_numero_etiqueta where codigo_empresa = 71;"
        "delete from talvo_pcp.parametros where codigo_empresa = 71;"
        "delete from talvo_pcp.usuario_linha_producao where id_linha_producao between 710 and 719;"
        "delete from talvo_pcp.linha_producao where id_linha_producao between 710 and 719;"
        "delete from talvo_fis.empresa where codigo_empresa = 71;"));
}

// Clears first as well, because a run that was cut short never reached TearDown and its rows would
// meet the inserts below.
void CaixaTeste::SetUp()
{
    limpar();
    db.exec(QStringLiteral(
        "insert into talvo_fis.empresa (codigo_empresa, razao_social, sif) values (71, 'Frigorífico Caixa', 4321);"
        "insert into talvo_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa,"
        "  codigo_almoxarifado_producao, utiliza_esteira_automatizada, fornecedor_esteira_automat,"
        "  port_automatizacao, tipo_processo, codigo_fabrica, desativar_controle_pc_produz, permite_selecionar_op) values"
        "  (711, 71, 'CAIXA E', 1, 10, 1, 'Torfresma', 0, 'E', '7', 0, 0),"
        "  (712, 71, 'CAIXA I', 1, 10, 1, 'Torfresma', 0, 'I', '7', 0, 0);"
        "insert into talvo_pcp.usuario_linha_producao values (711, session_user), (712, session_user);"
        "insert into talvo_pcp.parametros (id_parametros, codigo_empresa, producao, reprocessamento, reclassificacao,"
        "  hora_inicio_dia, informar_layout_reprocesso, tara_carretilha, tara_gancheira, utiliza_controle_producao,"
        "  id_tabela_pcp) values (71, 71, 1, 2, 3, null, 0, 1.2, 0.8, 0, 71001);"
        "insert into talvo_pcp.parametro_numero_etiqueta values (71, null, 1);"
        "insert into talvo_ven.linha values (71, 'Cortes', 'E');"
        "insert into talvo_ven.layout_exp (id_layout_exp, descricao, id_idioma, ativo) values"
        "  (71, 'Produto', 1, 1), (72, 'Item', 1, 1), (73, 'Reprocesso', 1, 1);"
        "insert into talvo_mat.material (codigo_material, descricao, codigo_almoxarifado, id_layout_exp)"
        "  values (71, 'Cortes', 10, 71);"
        "insert into talvo_ven.embalagem (id_embalagem, descricao, peso, utiliza_embalagem_plastica,"
        "  peso_embalagem_plastica) values (71, 'Caixa', 0.5, 0, 0);"
        "insert into talvo_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material,"
        "  sequencial_linha, id_embalagem, peso_liquido, peso_bruto, dias_validade) values"
        "  (7101, '7101', 'Contra filé', 71, 71, 71, 18, 20, 90);"
        "insert into talvo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, id_linha_producao,"
        "  data_programacao, prioridade) values (71001, 71, 'Padrão', 711, null, 1);"
        "insert into talvo_pcp.item_tabela_pcp (id_tabela_pcp, id_item_tabela_pcp, sequencial_produto,"
        "  quantidade_produzir, tipo_unidade_medida) values (71001, 7100101, 7101, 1000, 'P');"));
    // Comes last, since it opens datasets over the rows just inserted.
    linha(711);
}

void CaixaTeste::TearDown()
{
    limpar();
}

// May be called again to move the test to another line, such as 712 for process "I".
void CaixaTeste::linha(int idLinhaProducao)
{
    prepararQ_Empresa(empresa);
    empresa.open();
    // Stops on the line's row and leaves the dataset there, because execucao points to it and its
    // readers get the current row. Reaching the end means that the line was not listed.
    for (empresa.first(); !empresa.eof(); empresa.next())
        if (empresa.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asInteger() == idLinhaProducao)
            break;
    ASSERT_FALSE(empresa.eof()) << idLinhaProducao;
    prepararQ_Parametros(parametros);
    parametros.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(71);
    parametros.open();
    PrepararParametrosProducao(parametrosProducao);
    parametrosProducao.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(71);
    parametrosProducao.paramByName(QStringLiteral("NOME_ESTACAO")).setAsString(QStringLiteral("ESTACAO-CAIXA"));
    parametrosProducao.open();
    prepararQ_Processo(processo);
    processo.paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setAsFloat(idLinhaProducao);
    processo.open();

    // Starting from a new value drops whatever an earlier line left. The pointers refer to members
    // of this fixture, so execucao must not be used beyond it.
    execucao = TParametrosExecucao();
    execucao.estacao = QStringLiteral("ESTACAO-CAIXA");
    execucao.vEsteira = QStringLiteral("Torfresma");
    execucao.Q_Empresa = &empresa;
    execucao.Q_Parametros = &parametros;
    execucao.Q_ParametrosProducao = &parametrosProducao;
    execucao.Q_Processo = &processo;
    // Reopens the same dataset that execucao.Q_Parametros points to, so the new company's
    // parameters are seen through that pointer too.
    execucao.AbrirParametros = [this](double codigoEmpresa) {
        parametros.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresa);
        parametros.open();
    };
    execucao.Monitoragem = [](const QString &) {};

    prepararConsultasCaixa(consultas);
    // Opened here because prepararCaixa takes the process type from this row.
    consultas.Q_LinhaProducao.paramByName(QStringLiteral("id_linha_producao")).setAsFloat(idLinhaProducao);
    consultas.Q_LinhaProducao.open();
    estadoExecucao.vLinhaProducao = idLinhaProducao;
}

void CaixaTeste::prepararCaixa(const QString &codigoProduto, int pecas)
{
    caixa = TCamposCaixa();
    caixa.vEmpresa = 71;
    caixa.FCodigoProduto = codigoProduto;
    caixa.FPecas = pecas;
    caixa.Operacao = consultas.Q_LinhaProducao.fieldByName(QStringLiteral("tipo_processo")).asString();
    caixa.v_origem = caixa.Operacao;
    // For another process type the origin set earlier stays in force.
    if (caixa.Operacao == QLatin1String("E") || caixa.Operacao == QLatin1String("I"))
        estadoExecucao.Origem = caixa.Operacao;
}

// A failed assertion marks the test as failed but leaves only this method; the caller continues.
void CaixaTeste::resolverOrdem(const QString &codigoProduto)
{
    prepararCaixa(codigoProduto);
    CarregarDetalhesProduto(execucao, consultas, estadoExecucao, caixa, codigoProduto);
    ASSERT_EQ(caixa.vERRO, QString());
}

// The sql has to return a row, as its first field is read right after opening. Before "::" only
// namespaces and types are looked up, so the member db does not hide the namespace db.
QVariant CaixaTeste::valor(const QString &sql)
{
    db::Query q;
    q.addLine(sql);
    q.open();
    return q.field(0).asVariant();
}

// Sorted by numero, so a test can compare the whole list whatever order the rows were stored in.
QStringList CaixaTeste::ordensDaLista()
{
    db::Query q;
    q.addLine(QStringLiteral("select numero from talvo.clausula_in where chave = 9 order by numero"));
    q.open();
    QStringList ordens;
    for (; !q.eof(); q.next())
        ordens.append(q.field(0).asString());
    return ordens;
}
