#include "station/thread_leitura.h"

#include "platform/operator_dialogs.h"
#include "station/box/mensagens_erro.h"
#include "station/links/caixa_lida.h"
#include "station/links/vinculo_leitor_serial.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

void TThreadLeitura::SetarConfiguracaoBalancaGenerica()
{
    const TParametrizacaoPeriferico &p = parametroPeriferico;
    objBalanca.setPosicaoCaracterEstabilizacao(qint16(p.PosicoesInicioEstab));
    objBalanca.setCaracterPesoEstavel(p.CaracterEstab);
    objBalanca.setPosicaoInicioPeso(qint16(p.PosicoesInicioPeso));
    objBalanca.setTamanhoPeso(qint16(p.TamanhoString));
    objBalanca.setCasasDecimaisPeso(qint16(p.NumeroDecimais));
    objBalanca.setUtilizaEstabilizacaoBalanca(qint16(p.UtilizaEstabilizacaoBalanca));
    objBalanca.setQuantidadeVerificacoesPeso(qint16(p.QuantidadeVerificacaoPeso));
    objBalanca.setUtilizaProtocoloPrt1(p.protocoloBalancaPrix == 1);
    objBalanca.setTamanhoBuffer(qint16(p.TamanhoBuffer));
    objBalanca.setCaracterInicioString(p.CaracterInicio);
}

QString TThreadLeitura::LeituraGenerica(const QString &vString)
{
    if (!pesagemAtiva)
        return QString();
    try {
        QThread::msleep(ulong(qMax(0, parametroPeriferico.TempoEspera)));
        objBalanca.processarString(vString);
        const double peso = double(objBalanca.Peso());
        // One fixed format ("." as decimal point) whatever the workstation's
        // locale, since the box text is read back that way.
        return QString::number(peso, 'g', 15);
    } catch (const std::exception &e) {
        const QString texto = QStringLiteral("Erro na Rotina de Pesagem Genérica. Erro:") + QString::fromUtf8(e.what());
        QMetaObject::invokeMethod(QCoreApplication::instance(), [texto] {
            platform::messageBox(QMessageBox::Critical, QStringLiteral("Erro"), texto);
        }, Qt::QueuedConnection);
        return QString();
    }
}

void TThreadLeitura::PesarCaixa()
{
    pesagemAtiva = true;
    Sincronizar();
    QElapsedTimer relogio;
    relogio.start();
    const bool rede = parametroPeriferico.balancaComunicacao == QLatin1String("I");
    const auto parar = [this] { return paradaPedida(); };
    HandOver &entrada = rede ? estado.vRetornossClientBalanca : estado.vRetornoComPortBalanca;
    // Only scale text that arrives after the box text weighs the box: the
    // last text of the previous box (a network scale's is never emptied)
    // must not give this box its weight.
    const quint64 anterior = entrada.sequence();
    if (rede)
        objBalanca.descartarLeitura();
    QString w;
    // Each pass decodes the latest scale text; between texts the thread
    // sleeps until a new one, the time limit or a stop request.
    do {
        const quint64 visto = entrada.sequence();
        if (visto != anterior) {
            if (rede) {
                objBalanca.setUltimaLeituraBalanca(QDateTime::currentDateTime());
                w = objBalanca.geraStringLeitura(entrada.get());
            } else {
                w = AparaTextoSerial(entrada.get());
            }
            if (!w.isEmpty())
                w = LeituraGenerica(w);
        }
        if (relogio.elapsed() < vLimite && !paradaPedida())
            entrada.waitNext(visto, parar, int(vLimite - relogio.elapsed()));
    } while (relogio.elapsed() < vLimite && !paradaPedida());

    if (w.isEmpty()) {
        caixa.vERRO = mensagens_erro::ERROR_0002;
    } else {
        bool ok = false;
        const double peso = w.toDouble(&ok);
        caixa.lida.gramas = gramasDoPeso(ok ? peso : 0);
    }
    pesagemAtiva = false;
}
