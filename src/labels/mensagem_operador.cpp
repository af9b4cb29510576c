#include "labels/mensagem_operador.h"

#include "host/mensagem_padrao.h"
#include "labels/interface_usuario.h"

void TMensagemOperador::Preparar(const QString &texto, int tamanho, bool som)
{
    mensagemSincronizada = texto;
    tamanhoFonteMsg = tamanho;
    disparaSomErro = som;
}

void TMensagemOperador::MostrarMensagem() const
{
    const QString texto = mensagemSincronizada;
    const int tamanho = tamanhoFonteMsg;
    const bool som = disparaSomErro;
    ExecutarNaInterfaceSemEspera([texto, tamanho, som] { MostraMensagemPadraoSemEspera(texto, tamanho, som); });
}
