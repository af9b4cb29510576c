#include "station/thread_leitura.h"

#include "station/box/mensagens_erro.h"
#include "station/box/texto_caixa.h"

void TThreadLeitura::LerRetornoEsteira()
{
    TLeituraEsteira leitura = m_vinculo->LerRetornoEsteira(estado.guarda.anteriores());
    if (!leitura.tomado.isEmpty())
        estado.guarda.tomado(leitura.tomado);
    if (const auto &fim = leitura.fimInterrupcao)
        estado.Monitoragem(QStringLiteral("Comunicação com a PLC restabelecida: interrupção desde %1 (%2), %3 falha(s)")
                               .arg(fim->inicio.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                                    mensagens_erro::mensagemDaFalha(fim->falha, {}))
                               .arg(fim->falhas));
    if (falhaDoVinculo(leitura.falha))
        estado.Monitoragem(mensagens_erro::mensagemDaFalha(leitura.falha, {}) + QStringLiteral(" - ") + leitura.causa);
    if (leitura.falha == FalhaEsteira::Nenhuma && !leitura.texto.isEmpty())
        LerTextoDaEsteira(leitura);
    m_caixaDaResposta.clear();
    // A box taken before is answered again as it was, never taken twice; a
    // text the link refused is a new event each time.
    if (m_vinculo->reenviaCaixas() && !leitura.texto.isEmpty() && leitura.falha == FalhaEsteira::Nenhuma) {
        if (const std::optional<TDesfechoCaixa> desfecho = estado.respostasGuardadas.resposta(leitura.texto)) {
            estado.Monitoragem(QStringLiteral("Caixa reenviada pela esteira, respondida de novo: ") + leitura.texto);
            m_vinculo->Responder(*desfecho);
            return;
        }
        m_caixaDaResposta = leitura.texto;
    }
    caixa.vERRO = mensagens_erro::mensagemDaFalha(leitura.falha, leitura.causa);
    caixa.FTextoRecebido = leitura.recebido;
    if (leitura.caixa)
        caixa.lida = *leitura.caixa;
    if (leitura.tipoChave == TLeituraEsteira::Chave::Numero)
        caixa.FNumeroCaixa = leitura.chave;
    if (leitura.tipoChave == TLeituraEsteira::Chave::Nenhuma || !caixa.vERRO.isEmpty()) {
        // A text is logged as it came; a box its link read, as its text says it.
        caixa.FRetorno = leitura.texto.isEmpty() && leitura.caixa ? texto_caixa::escreverTextoCaixa(caixa.lida) : leitura.texto;
        return;
    }

    // The box has its text only once its pre-label was looked up: a lookup
    // that fails with the database logs the text as it came.
    const QString numeroPreEtiqueta = LocalizarPreEtiqueta(leitura.tipoChave, leitura.chave);
    if (leitura.tipoChave == TLeituraEsteira::Chave::Numero) {
        // A box that fails while it is weighed is logged with its code.
        caixa.FRetorno = texto_caixa::escreverTextoCaixa(caixa.lida);
        if (caixa.vERRO.isEmpty()) {
            PesarCaixa();
            caixa.FRetorno = texto_caixa::escreverTextoCaixa(caixa.lida);
        }
        return;
    }
    if (numeroPreEtiqueta.isEmpty())
        return;
    // Read by the pre-label's id: the box takes the number found.
    caixa.lida.preEtiqueta = numeroPreEtiqueta.rightJustified(10, QLatin1Char('0'));
    const QString texto = texto_caixa::escreverTextoCaixa(caixa.lida);
    // A pre-label on a line it cannot be produced on is still logged with
    // the box's text.
    if (caixa.vERRO.isEmpty())
        caixa.FRetorno = texto;
    else
        caixa.FTextoRecebido = texto;
}

QString TThreadLeitura::LocalizarPreEtiqueta(TLeituraEsteira::Chave chave, const QString &valor)
{
    const bool porId = chave == TLeituraEsteira::Chave::IdAlfa;
    db::Query &q = porId ? Q_PreEtiquetaIdAlfa : Q_PreEtiquetaNumero;
    q.close();
    if (porId) {
        q.paramByName(QStringLiteral("vIdAlfanumerico")).setAsString(valor);
    } else {
        bool ok = false;
        const double numero = valor.toDouble(&ok);
        q.paramByName(QStringLiteral("id_pre_etiqueta")).setAsFloat(ok ? numero : 0);
    }
    q.open();
    if (q.isEmpty()) {
        caixa.vERRO = mensagens_erro::ERROR_0004;
        return QString();
    }
    const QString numeroPreEtiqueta = q.fieldByName(QStringLiteral("id_pre_etiqueta")).asString();
    estadoExecucao.vLinhaProducao = int(q.fieldByName(QStringLiteral("id_linha_producao")).asInteger());
    m_preEtiquetaEncontrada = true;
    if (!AbrirLinhaProducao(estadoExecucao.vLinhaProducao)) {
        caixa.vERRO = mensagens_erro::ERROR_0014;
        return numeroPreEtiqueta;
    }
    vLimite = int(consultas.Q_LinhaProducao.fieldByName(QStringLiteral("timeout_pesagem")).asInteger());
    vImprimiEtiquetaErro = int(consultas.Q_LinhaProducao.fieldByName(QStringLiteral("imprime_etiqueta_erro")).asInteger());
    caixa.preEtiquetaLida = PreEtiquetaLida(q, consultas.Q_LinhaProducao.fieldByName(QStringLiteral("codigo_empresa")).asFloat());
    return numeroPreEtiqueta;
}

TCamposCaixa::TPreEtiquetaLida TThreadLeitura::PreEtiquetaLida(const db::Query &preEtiqueta, double codigoEmpresa)
{
    TCamposCaixa::TPreEtiquetaLida lida;
    lida.id = preEtiqueta.fieldByName(QStringLiteral("id_pre_etiqueta")).asFloat();
    lida.codigoEmpresa = codigoEmpresa;
    lida.amostraPendente = preEtiqueta.fieldByName(QStringLiteral("amostra")).asString() == QLatin1String("S") &&
                           preEtiqueta.fieldByName(QStringLiteral("data_coleta_amostra")).isNull();
    return lida;
}

void TThreadLeitura::LerTextoDaEsteira(TLeituraEsteira &leitura)
{
    const TCaixaLida &lida = leitura.caixa.emplace(texto_caixa::lerTextoCaixa(leitura.texto));
    const std::optional<QString> &motivo =
        leitura.forma == TLeituraEsteira::Forma::Numeros ? lida.motivoNumerosInvalidos : lida.motivoNaoCaixa;
    // A text that is no box is refused on its own; the line goes on.
    if (motivo) {
        leitura.falha = FalhaEsteira::NaoCaixa;
        leitura.causa = *motivo;
    }
}
