#include "station/thread_leitura.h"

#include "station/form/estado_estacao.h"
#include "station/links/vinculo_esteira.h"

QString TThreadLeitura::LerRetornoEsteira()
{
    caixa.vERRO.clear();
    m_caixaDaResposta.clear();
    const QString texto = m_vinculo->LerRetornoEsteira();
    // A box the link refused (a failure report, bytes or a text that is no
    // box) is a new event each time; a box taken before is answered again.
    if (!esteiraCliente() || texto.isEmpty() || !caixa.vERRO.isEmpty())
        return texto;
    if (const std::optional<QString> resposta = estado.respostasGuardadas.resposta(texto)) {
        estado.Monitoragem(QStringLiteral("Caixa reenviada pela esteira, respondida de novo: ") + *resposta);
        if (!resposta->isEmpty())
            EnviarRespostaEsteira(*resposta);
        return QString();
    }
    m_caixaDaResposta = texto;
    estado.respostasGuardadas.guardar(texto, QString());
    return texto;
}
