#include "station/box/mensagens_erro.h"

namespace mensagens_erro {

QString mensagemDaFalha(FalhaEsteira falha, const QString &causa)
{
    switch (falha) {
    case FalhaEsteira::Nenhuma: return {};
    case FalhaEsteira::SemPreEtiqueta: return ERROR_0001;
    case FalhaEsteira::SemPeso: return ERROR_0002;
    case FalhaEsteira::LayoutEtiqueta: return ERROR_0019 + QStringLiteral(": ") + causa;
    case FalhaEsteira::SemPreEtiquetaAplipack: return ERROR_0023;
    case FalhaEsteira::TimeoutLeitorTorfresma: return ERROR_0024;
    case FalhaEsteira::LeituraTorfresma: return ERROR_0025;
    case FalhaEsteira::ComunicacaoBalancaTorfresma: return ERROR_0026;
    case FalhaEsteira::BalancaTorfresma: return ERROR_0027;
    case FalhaEsteira::TimeoutLeitorWR: return ERROR_0028;
    case FalhaEsteira::NaoCaixa: return erroGeral(causa);
    case FalhaEsteira::EstruturaLeituraPlc: return ERROR_9993;
    case FalhaEsteira::NomesTagsPlc: return ERROR_9994;
    case FalhaEsteira::ServidorPlc: return ERROR_9995;
    case FalhaEsteira::IdentificadorPlc: return ERROR_9996;
    case FalhaEsteira::DadosBalancaPlc: return ERROR_9997;
    case FalhaEsteira::ConfirmacaoPlc: return ERROR_9998;
    }
    return {};
}

} // namespace mensagens_erro
