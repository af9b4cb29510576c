#include "station/thread_leitura.h"

#include "station/estado_estacao.h"
#include "station/mensagens_erro.h"

#include <stdexcept>

namespace {

const QString placeholderLeitor = QString(29, QLatin1Char('0')) + QLatin1Char('g');

} // namespace

QString TThreadLeitura::CompletarZeros(const QString &texto, int tamanho)
{
    return texto.size() >= tamanho ? texto : QString(tamanho - texto.size(), QLatin1Char('0')) + texto;
}

QString TThreadLeitura::LerRetornoEsteira()
{
    vERRO.clear();
    if (vEsteira == QLatin1String("Aplipack"))
        return LerAplipack();
    if (vEsteira == QLatin1String("Torfresma"))
        return LerTorfresmaWR(true);
    if (vEsteira == QStringLiteral("WR Automação"))
        return LerTorfresmaWR(false);
    if (vEsteira == QLatin1String("Asuan"))
        return LerAsuan();
    return LerLeitorSerial();
}

QString TThreadLeitura::LerAplipack()
{
    const auto parar = [this] { return paradaPedida(); };
    // A text counts as new only when it differs from the last one taken.
    const QString texto = estado.vRetornossClientAutomatizacao.waitChange(estado.controleValor(), parar).trimmed();
    if (texto.isEmpty())
        return QString();
    estado.Monitoragem(QStringLiteral("Retorno PLC: ") + texto);
    estado.setControleValor(texto);
    if (texto.contains(QLatin1String("NO LEIDO"))) {
        vERRO = mensagens_erro::ERROR_0023;
        return QString();
    }
    if (paradaPedida())
        return QString();

    const QString idAlfa = texto.mid(2, 7);
    // The weight field always uses "." as its decimal point, whatever the
    // workstation's number format.
    bool pesoOk = false;
    const double quilos = texto.mid(20, 5).trimmed().toDouble(&pesoOk);
    if (!pesoOk && !texto.mid(20, 5).trimmed().isEmpty())
        throw std::runtime_error(QStringLiteral("'%1' não é um valor numérico válido").arg(texto.mid(20, 5)).toStdString());
    const QString gramas = QString::number(quilos * 1000, 'g', 15);

    if (idAlfa.isEmpty() || idAlfa == QString(idAlfa.size(), QLatin1Char('0')))
        vERRO = mensagens_erro::ERROR_0001;
    else if (!pesoOk || quilos == 0)
        vERRO = mensagens_erro::ERROR_0002;

    QString numeroPreEtiqueta;
    if (vERRO.isEmpty()) {
        Q_Aux.clearSql();
        Q_Aux.addLine(QStringLiteral("select pe.id_pre_etiqueta, pe.id_linha_producao, pe.amostra, pe.data_coleta_amostra from talvo_pcp.pre_Etiqueta pe where pe.id_alfa = :vIdAlfanumerico"));
        Q_Aux.paramByName(QStringLiteral("vIdAlfanumerico")).setAsString(idAlfa);
        Q_Aux.open();
        if (Q_Aux.isEmpty()) {
            vERRO = mensagens_erro::ERROR_0004;
        } else {
            numeroPreEtiqueta = Q_Aux.fieldByName(QStringLiteral("id_pre_etiqueta")).asString();
            vLinhaProducao = int(Q_Aux.fieldByName(QStringLiteral("id_linha_producao")).asInteger());
            if (AbrirLinhaProducao(vLinhaProducao))
                vImprimiEtiquetaErro = int(Q_LinhaProducao.fieldByName(QStringLiteral("imprime_etiqueta_erro")).asInteger());
            else
                vERRO = mensagens_erro::ERROR_0014;
        }
    }
    if (!vERRO.isEmpty())
        return QString();

    bool produtoOk = false;
    const qlonglong produto = texto.mid(10, 6).toLongLong(&produtoOk);
    if (!produtoOk)
        throw std::runtime_error(QStringLiteral("'%1' não é um número inteiro válido").arg(texto.mid(10, 6)).toStdString());
    return CompletarZeros(QString::number(produto), 9) + CompletarZeros(numeroPreEtiqueta, 10) + QStringLiteral("R1") +
           texto.mid(16, 3) + QLatin1Char('%') + gramas + QLatin1Char('g');
}

QString TThreadLeitura::LerTorfresmaWR(bool torfresma)
{
    HandOver &entrada = estado.vRetornossServerAutomatizacao;
    const auto parar = [this] { return paradaPedida(); };
    QString bruto = entrada.get();
    QString texto;
    for (;;) {
        texto = bruto.trimmed();
        QString falha;
        if (torfresma) {
            if (texto.contains(QLatin1String("ERRO1")))
                falha = mensagens_erro::ERROR_0024;
            else if (texto.contains(QLatin1String("ERRO2")))
                falha = mensagens_erro::ERROR_0025;
            else if (texto.contains(QLatin1String("ERRO3")))
                falha = mensagens_erro::ERROR_0026;
            else if (texto.contains(QLatin1String("ERRO4")))
                falha = mensagens_erro::ERROR_0027;
        } else if (texto.contains(QLatin1String("NO READ"))) {
            falha = mensagens_erro::ERROR_0028;
        }
        if (!falha.isEmpty()) {
            // A failure report is taken once, even when the same one follows.
            vERRO = falha;
            estado.setControleValor(QString());
            entrada.clear();
        }
        if (!texto.isEmpty() && texto != estado.controleValor())
            break;
        if (paradaPedida())
            return QString();
        bruto = entrada.waitChange(bruto, parar);
    }
    const QString resultado = texto == FStringAnterior ? QString() : texto;
    estado.setControleValor(texto);
    estado.Monitoragem(QStringLiteral("FStringAnterior   = ") + FStringAnterior);
    estado.Monitoragem(QStringLiteral("String Lida Atual = ") + texto);
    return resultado;
}

QString TThreadLeitura::LerLeitorSerial()
{
    const QString leitura =
        estado.vRetornoComPortLeitor.waitNotEmpty([this] { return paradaPedida(); }).trimmed();
    if (leitura.isEmpty())
        return QString();
    QString resultado = leitura;
    if (leitura.size() != 25) {
        resultado = placeholderLeitor;
        vERRO = mensagens_erro::ERROR_0019 + QStringLiteral(": ") + leitura;
    }
    if (resultado != placeholderLeitor) {
        FNumeroCaixa = resultado.mid(9, 10);
        if (FNumeroCaixa.isEmpty() || FNumeroCaixa == QLatin1String("0000000000"))
            vERRO = mensagens_erro::ERROR_0001;
        if (vERRO.isEmpty()) {
            bool ok = false;
            const double numero = FNumeroCaixa.toDouble(&ok);
            Q_Aux.clearSql();
            Q_Aux.addLine(QStringLiteral("select pe.id_pre_etiqueta, pe.id_linha_producao, pe.amostra, pe.data_coleta_amostra from talvo_pcp.pre_Etiqueta pe where pe.id_pre_etiqueta = :id_pre_etiqueta"));
            Q_Aux.paramByName(QStringLiteral("id_pre_etiqueta")).setAsFloat(ok ? numero : 0);
            Q_Aux.open();
            if (Q_Aux.isEmpty()) {
                vERRO = mensagens_erro::ERROR_0004;
            } else {
                vLinhaProducao = int(Q_Aux.fieldByName(QStringLiteral("id_linha_producao")).asInteger());
                m_preEtiquetaEncontrada = true;
            }
        }
        if (vERRO.isEmpty()) {
            if (AbrirLinhaProducao(vLinhaProducao)) {
                vLimite = int(Q_LinhaProducao.fieldByName(QStringLiteral("timeout_pesagem")).asInteger());
                vImprimiEtiquetaErro = int(Q_LinhaProducao.fieldByName(QStringLiteral("imprime_etiqueta_erro")).asInteger());
            } else {
                vERRO = mensagens_erro::ERROR_0014;
            }
        }
        if (vERRO.isEmpty())
            PesarCaixa(resultado);
    }
    LimparBuffersSerial();
    return resultado;
}
