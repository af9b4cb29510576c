#include "station/box/separacao_lote.h"

#include "host/database_routines.h"
#include "labels/formato_numero.h"
#include "station/box/mensagens_erro.h"

namespace {

double numero(const db::Query &q, const char *campo)
{
    return q.fieldByName(QString::fromLatin1(campo)).asFloat();
}

// The destination rules of the box's order item.
struct RegrasDestino {
    double idDestino = 0;
    double pesoMaximoLote = 0;
    double tempoParada = 0;
    bool coletaPrimeira = false;
    bool coletaAleatoria = false;
    double qtdeColeta = 0;
    bool coletaUltima = false;
    bool utilizaColeta = false;
    double quantidadeProduzir = 0;
    bool controlePorOp = false;
    double pesoLiquidoProduto = 0;
};

RegrasDestino lerRegras(const db::Query &destino)
{
    RegrasDestino r;
    r.idDestino = numero(destino, "id_destino_abate");
    r.pesoMaximoLote = numero(destino, "qtde_maxima_kg_lote");
    r.tempoParada = numero(destino, "tempo_parada_lote");
    r.coletaPrimeira = numero(destino, "coleta_primeira_caixa_lote") == 1;
    r.coletaAleatoria = numero(destino, "coleta_aleatoria_caixa_lote") == 1;
    r.qtdeColeta = numero(destino, "qtde_caixa_coleta_lote");
    r.coletaUltima = numero(destino, "coleta_ultima_caixa_lote") == 1;
    r.utilizaColeta = numero(destino, "utiliza_coleta_lote") == 1;
    r.quantidadeProduzir = numero(destino, "quantidade_produzir");
    r.controlePorOp = numero(destino, "controle_lote_por_op") == 1;
    r.pesoLiquidoProduto = numero(destino, "peso_liquido_produto");
    return r;
}

void abrirLote(db::Query &lote, double sequencialProduto, double idLote, const QDateTime &dataProducao)
{
    lote.close();
    lote.paramByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setAsFloat(sequencialProduto);
    lote.paramByName(QStringLiteral("ID_LOTE_SEPARACAO")).setAsFloat(idLote);
    lote.paramByName(QStringLiteral("DATA_PRODUCAO")).setAsDateTime(dataProducao);
    lote.open();
}

void abrirPreEtiquetas(db::Query &preEtiqueta, double sequencialProduto, double idPreEtiqueta, double idTabelaPcp,
                       const QDateTime &dataProducao)
{
    preEtiqueta.close();
    preEtiqueta.paramByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setAsFloat(sequencialProduto);
    preEtiqueta.paramByName(QStringLiteral("ID_PRE_ETIQUETA")).setAsFloat(idPreEtiqueta);
    preEtiqueta.paramByName(QStringLiteral("ID_TABELA_PCP")).setAsFloat(idTabelaPcp);
    preEtiqueta.paramByName(QStringLiteral("DATA_PRODUCAO")).setAsDateTime(dataProducao);
    preEtiqueta.open();
}

QString erroOrdemPendente(const QString &ordem, double restante)
{
    return QStringLiteral("ERROR_0022: Operação não permitida! A O.P ( ") + ordem + QStringLiteral(" ), falta pesar ") +
           FormatarNumero(restante, QStringLiteral("#,##0.00")) + QStringLiteral(" Kg, é necessário concluir a mesma!");
}


} // namespace

void SepararLote(TConsultasCaixa &consultas, TEstadoExecucao &estadoExecucao, TCamposCaixa &caixa)
{
    db::Query &destino = consultas.Q_DestinoOP;
    db::Query &lote = consultas.Q_LoteSeparacao;
    db::Query &amostrasDoLote = consultas.Q_PreEtiquetaQtdAmostra;
    db::Query &preEtiquetas = consultas.Q_PreEtiqueta;
    db::Query &opsAtivas = consultas.Q_BuscaOPAtiva;
    db::Query &insereLote = consultas.Q_InsereLoteSeparacao;
    db::Query &alteraPreEtiqueta = consultas.Q_AlteraPreEtiqueta;
    const double ordem = numero(consultas.Q_DetalhesProduto, "id_tabela_pcp");
    const double produto = caixa.FSequencialProduto.toDouble();
    const QDateTime dataProducao = caixa.data_producao.toDateTime();
    const double peso = caixa.pesoLiquido;

    destino.close();
    destino.paramByName(QStringLiteral("id_tabela_pcp")).setAsFloat(ordem);
    destino.paramByName(QStringLiteral("sequencial_produto")).setAsFloat(produto);
    destino.open();
    if (destino.isEmpty() || numero(destino, "UTILIZA_SEPARACAO_LOTE") != 1)
        return;
    const RegrasDestino regras = lerRegras(destino);

    // The product's latest lot of the day and the order's newest lot.
    abrirLote(lote, produto, 0, dataProducao);
    double idLote = numero(lote, "ID_LOTE_SEPARACAO");
    amostrasDoLote.close();
    amostrasDoLote.paramByName(QStringLiteral("id_lote_separacao")).setAsFloat(idLote);
    amostrasDoLote.open();
    double amostrasColetadas = numero(amostrasDoLote, "qtd_amostras");
    abrirPreEtiquetas(preEtiquetas, produto, 0, ordem, dataProducao);
    double pesoLote = numero(preEtiquetas, "TOTAL_PESO_LIQUIDO");
    const double ultimaSequencia = numero(preEtiquetas, "ULTIMA_SEQUENCIA");
    const double mediaPeso = numero(preEtiquetas, "MEDIA_PESO_LIQUIDO");
    const QDateTime ultimaEtiqueta = preEtiquetas.fieldByName(QStringLiteral("DATA_CRIACAO")).asDateTime();

    if (regras.controlePorOp) {
        if (idLote != 0 && regras.quantidadeProduzir < pesoLote + peso)
            caixa.vERRO = mensagens_erro::ERROR_0021;
        if (caixa.vERRO.isEmpty()) {
            opsAtivas.close();
            opsAtivas.paramByName(QStringLiteral("sequencial_produto")).setAsFloat(produto);
            opsAtivas.paramByName(QStringLiteral("id_linha_producao")).setAsInteger(estadoExecucao.vLinhaProducao);
            opsAtivas.paramByName(QStringLiteral("id_destino_abate")).setAsFloat(regras.idDestino);
            opsAtivas.paramByName(QStringLiteral("data_producao")).setAsDateTime(dataProducao);
            opsAtivas.open();
            for (opsAtivas.first(); !opsAtivas.eof(); opsAtivas.next()) {
                if (numero(opsAtivas, "OP") == ordem && numero(opsAtivas, "RESTANTE") - peso < 0) {
                    caixa.vERRO = mensagens_erro::ERROR_0021;
                    break;
                }
            }
        }
        if (caixa.vERRO.isEmpty()) {
            for (opsAtivas.first(); !opsAtivas.eof(); opsAtivas.next()) {
                const double restante = numero(opsAtivas, "RESTANTE");
                if (restante - mediaPeso > 0 && numero(opsAtivas, "peso_liquido") > 0 &&
                    numero(opsAtivas, "OP") != ordem) {
                    caixa.vERRO = erroOrdemPendente(opsAtivas.fieldByName(QStringLiteral("OP")).asString(), restante);
                    break;
                }
            }
        }
        if (!caixa.vERRO.isEmpty())
            return;
    }

    const QDateTime agora = DataHoraServidor();
    const double diasParado = double(ultimaEtiqueta.msecsTo(agora)) / 86400000.0;
    // A missing last label counts as the zero date: the lot is stale.
    const bool loteParado = !ultimaEtiqueta.isValid() || diasParado > regras.tempoParada;
    double limiteLote = numero(lote, "PESO_LIMITE_LOTE");
    double pesoProduzidoAntes = numero(lote, "PESO_PRODUZIDO");
    double totalAmostras = numero(lote, "TOTAL_AMOSTRAS");

    if (idLote != 0 && pesoLote + peso < limiteLote && !loteParado) {
        estadoExecucao.sequenciaEtiqueta = ultimaSequencia + 1;
        estadoExecucao.fechaLote = limiteLote < pesoLote + peso + mediaPeso;
        db::Query atualiza;
        atualiza.addLine(QStringLiteral("UPDATE TALVO_PCP.LOTE_SEPARACAO"));
        atualiza.addLine(QStringLiteral("   SET PESO_PRODUZIDO = :PESO_PRODUZIDO,"));
        atualiza.addLine(QStringLiteral("       SITUACAO = :SITUACAO"));
        atualiza.addLine(QStringLiteral(" WHERE ID_LOTE_SEPARACAO = :ID_LOTE_SEPARACAO"));
        atualiza.paramByName(QStringLiteral("PESO_PRODUZIDO")).setAsFloat(pesoProduzidoAntes + peso);
        atualiza.paramByName(QStringLiteral("SITUACAO")).setAsString(estadoExecucao.fechaLote ? QStringLiteral("F") : QStringLiteral("A"));
        atualiza.paramByName(QStringLiteral("ID_LOTE_SEPARACAO")).setAsFloat(idLote);
        atualiza.execSql();
    } else {
        db::Query fecha;
        fecha.addLine(QStringLiteral("UPDATE TALVO_PCP.LOTE_SEPARACAO"));
        fecha.addLine(QStringLiteral("   SET SITUACAO = 'F'"));
        fecha.addLine(QStringLiteral(" WHERE ID_LOTE_SEPARACAO = :ID_LOTE_SEPARACAO"));
        fecha.paramByName(QStringLiteral("ID_LOTE_SEPARACAO")).setAsFloat(idLote);
        fecha.execSql();

        db::Query sequencia;
        sequencia.addLine(QStringLiteral("select max(l.sequencia_lote) sequencia_lote"));
        sequencia.addLine(QStringLiteral("  from talvo_pcp.lote_separacao l"));
        sequencia.addLine(QStringLiteral(" where l.data_lote = :data_lote"));
        sequencia.paramByName(QStringLiteral("data_lote")).setAsDateTime(dataProducao);
        sequencia.open();
        const double sequenciaLote = numero(sequencia, "sequencia_lote") + 1;

        idLote = ProximoSequencial(QStringLiteral("TALVO_PCP.SQ_LOTE_SEPARACAO"));
        limiteLote = regras.controlePorOp ? regras.quantidadeProduzir : regras.pesoMaximoLote;
        totalAmostras = numero(destino, "COLETA_PRIMEIRA_CAIXA_LOTE") +
                        numero(destino, "COLETA_ULTIMA_CAIXA_LOTE") + regras.qtdeColeta;
        insereLote.paramByName(QStringLiteral("id_lote_separacao")).setAsFloat(idLote);
        insereLote.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(caixa.vEmpresa);
        insereLote.paramByName(QStringLiteral("data_lote")).setAsDateTime(dataProducao);
        insereLote.paramByName(QStringLiteral("sequencial_produto")).setAsFloat(produto);
        insereLote.paramByName(QStringLiteral("sequencia_lote")).setAsFloat(sequenciaLote);
        insereLote.paramByName(QStringLiteral("peso_limite_lote")).setAsFloat(limiteLote);
        insereLote.paramByName(QStringLiteral("peso_produzido")).setAsFloat(peso);
        insereLote.paramByName(QStringLiteral("total_amostras")).setAsFloat(totalAmostras);
        insereLote.paramByName(QStringLiteral("situacao")).setAsString(QStringLiteral("A"));
        insereLote.execSql();

        estadoExecucao.sequenciaEtiqueta = 1;
        estadoExecucao.fechaLote = false;
        amostrasColetadas = 0;
        pesoLote = 0;
        pesoProduzidoAntes = peso;
        abrirLote(lote, produto, idLote, dataProducao);

        // Random sample positions: one per window of the lot's expected boxes,
        // each window starting two labels after the previous draw.
        estadoExecucao.posicoesAmostra.clear();
        const int n = int(regras.qtdeColeta);
        if (n > 0 && regras.pesoLiquidoProduto != 0) {
            const int esperadas = int(limiteLote / regras.pesoLiquidoProduto);
            const int largura = esperadas / n;
            int inicio = (regras.coletaPrimeira ? 1 : 0) + 1;
            int fim = inicio + largura;
            for (int q = 0; q < n; ++q) {
                const int posicao =
                    fim > inicio ? std::uniform_int_distribution<int>(inicio, fim - 1)(estadoExecucao.aleatorio) : inicio;
                estadoExecucao.posicoesAmostra.append(posicao);
                inicio = posicao + 2;
                fim = inicio + largura;
            }
        }
    }

    // The pre-label's sample marks as they stand.
    const double preEtiqueta = caixa.FNumeroCaixa.toDouble();
    abrirPreEtiquetas(preEtiquetas, 0, preEtiqueta, 0, dataProducao);
    QString amostra = QStringLiteral("N");
    double amostraAutomatica = numero(preEtiquetas, "AMOSTRA_AUTOMATICA");
    QVariant dataSeparacao = preEtiquetas.fieldByName(QStringLiteral("DATA_SEPARACAO_AMOSTRA")).asVariant();
    QVariant usuarioSeparacao = preEtiquetas.fieldByName(QStringLiteral("USER_SEPARACAO_AMOSTRA")).asVariant();

    const bool ordemCompleta = regras.quantidadeProduzir <= pesoProduzidoAntes + mediaPeso;
    if (regras.utilizaColeta) {
        const bool regraFixa =
            (regras.coletaPrimeira && estadoExecucao.sequenciaEtiqueta == 1) || (regras.coletaUltima && estadoExecucao.fechaLote) || ordemCompleta;
        const bool sorteada = estadoExecucao.posicoesAmostra.contains(int(estadoExecucao.sequenciaEtiqueta));
        if (!regraFixa && !regras.coletaAleatoria)
            caixa.vERRO = mensagens_erro::ERROR_0018;
        if (regraFixa || (regras.coletaAleatoria && sorteada)) {
            amostra = QStringLiteral("S");
            amostraAutomatica = 1;
            dataSeparacao = agora;
            usuarioSeparacao = UsuarioAtual();
            caixa.vERRO = mensagens_erro::ERROR_0020;
        }
    }

    const bool faltamAmostras = totalAmostras > amostrasColetadas;
    const bool loteExcedido = pesoLote + peso > limiteLote;
    const double ultimaEtiquetaLote = faltamAmostras && !ordemCompleta && !loteExcedido ? 0 : 1;

    alteraPreEtiqueta.paramByName(QStringLiteral("peso_liquido")).setAsFloat(peso);
    alteraPreEtiqueta.paramByName(QStringLiteral("tara")).setAsFloat(caixa.taras.total);
    alteraPreEtiqueta.paramByName(QStringLiteral("pecas")).setAsFloat(caixa.FPecas);
    alteraPreEtiqueta.paramByName(QStringLiteral("id_lote_separacao")).setAsFloat(idLote);
    alteraPreEtiqueta.paramByName(QStringLiteral("data_criacao")).setAsDateTime(agora);
    alteraPreEtiqueta.paramByName(QStringLiteral("sequencia_etiqueta")).setAsFloat(estadoExecucao.sequenciaEtiqueta);
    alteraPreEtiqueta.paramByName(QStringLiteral("amostra")).setAsString(amostra);
    alteraPreEtiqueta.paramByName(QStringLiteral("amostra_automatica")).setAsFloat(amostraAutomatica);
    if (usuarioSeparacao.isNull())
        alteraPreEtiqueta.paramByName(QStringLiteral("user_separacao_amostra")).clear(db::ParamType::Text);
    else
        alteraPreEtiqueta.paramByName(QStringLiteral("user_separacao_amostra")).setAsString(usuarioSeparacao.toString());
    if (dataSeparacao.isNull())
        alteraPreEtiqueta.paramByName(QStringLiteral("data_separacao_amostra")).clear(db::ParamType::DateTime);
    else
        alteraPreEtiqueta.paramByName(QStringLiteral("data_separacao_amostra")).setAsDateTime(dataSeparacao.toDateTime());
    alteraPreEtiqueta.paramByName(QStringLiteral("ultima_etiqueta_lote")).setAsFloat(ultimaEtiquetaLote);
    alteraPreEtiqueta.paramByName(QStringLiteral("id_tabela_pcp")).setAsFloat(ordem);
    alteraPreEtiqueta.paramByName(QStringLiteral("id_pre_etiqueta")).setAsFloat(preEtiqueta);
    alteraPreEtiqueta.execSql();
}
