#include "station/verificacao_instalacao.h"

#include "db/query.h"
#include "host/database_routines.h"
#include "host/datamodule_library.h"
#include "labels/canal_impressora.h"
#include "labels/impressora_cups.h"
#include "platform/wtclient_biblioteca.h"
#include "station/links/conexao_opc.h"
#include "station/links/criar_vinculo_esteira.h"
#include "station/log/arquivo_estado.h"
#include "station/log/separados_diario.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <unistd.h>

namespace {

// A check that throws reports the exception's text as its reason.
ItemVerificado verificar(const QString &item, const std::function<ItemVerificado()> &passo)
{
    try {
        return passo();
    } catch (const std::exception &e) {
        return {item, false, QString::fromUtf8(e.what())};
    }
}

ItemVerificado esquema()
{
    const QString item = QStringLiteral("schema");
    db::Query q;
    q.addLine(QStringLiteral("select talvo.versao_esquema() versao"));
    q.open();
    const int versao = int(q.fieldByName(QStringLiteral("VERSAO")).asInteger());
    if (versao != VersaoEsquemaEsperada)
        return {item, false,
                QStringLiteral("the database has schema version %1, this station needs %2").arg(versao).arg(VersaoEsquemaEsperada)};
    return {item, true, QStringLiteral("version %1").arg(versao)};
}

// The journal must survive a power cut: a file is written and synced there.
ItemVerificado pastaEstado()
{
    const QString item = QStringLiteral("state folder");
    const QString pasta = arquivo_estado::pasta();
    if (!QDir().mkpath(pasta))
        return {item, false, pasta + QStringLiteral(": cannot be created")};
    QFile teste(QDir(pasta).filePath(QStringLiteral(".talvo-check-%1").arg(::getpid())));
    const auto remover = qScopeGuard([&teste] { teste.remove(); });
    if (!teste.open(QIODevice::WriteOnly | QIODevice::NewOnly) || teste.write("check\n") != 6 || !teste.flush())
        return {item, false, pasta + QStringLiteral(": ") + teste.errorString()};
    if (::fsync(teste.handle()) != 0)
        return {item, false, pasta + QStringLiteral(": ") + qt_error_string(errno)};
    return {item, true, pasta};
}

// Log rows the database refused when the journal was written: a supervisor
// mends the cause, then writes them again (talvo-host --write-set-aside).
ItemVerificado separados(std::optional<int> linha)
{
    const QString item = QStringLiteral("set-aside rows");
    const QStringList linhas = ListarSeparados(DiariosDaEstacao(NomeEstacao(), linha));
    if (linhas.isEmpty())
        return {item, true, QStringLiteral("none")};
    return {item, false,
            QStringLiteral("%1 log row(s) refused by the database; mend the cause, then write them again with "
                           "talvo-host --write-set-aside\n  %2")
                .arg(linhas.size())
                .arg(linhas.join(QStringLiteral("\n  ")))};
}

db::Query parametrosEstacao(double empresa)
{
    db::Query q;
    q.addLine(QStringLiteral("select porta_impressora_1, porta_leitor, plc_tag_server, plc_tag_identificador "));
    q.addLine(QStringLiteral("  from talvo_pcp.parametro_balanca where codigo_empresa = :codigo_empresa and estacao = :estacao"));
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa);
    q.paramByName(QStringLiteral("estacao")).setAsString(NomeEstacao());
    q.open();
    if (q.isEmpty())
        throw std::runtime_error(("the station " + NomeEstacao() + " has no parameters in company " +
                                  QString::number(empresa))
                                     .toStdString());
    return q;
}

// Opens the port or finds the queue; nothing is sent.
ItemVerificado impressora(const db::Query &estacao)
{
    const QString item = QStringLiteral("printer");
    const QString porta = estacao.fieldByName(QStringLiteral("PORTA_IMPRESSORA_1")).asString().trimmed();
    if (porta.isEmpty()) {
        const QString fila = ImpressoraAtual();
        if (fila.isEmpty())
            return {item, false, QStringLiteral("no printer port set for the station and no print queue")};
        return {item, true, QStringLiteral("print queue ") + fila};
    }
    const auto canal = CriarCanalPorta(porta);
    if (!canal->abrir())
        return {item, false, porta + QStringLiteral(": cannot be opened")};
    canal->fechar();
    return {item, true, porta};
}

ItemVerificado plc(const db::Query &estacao)
{
    const QString item = QStringLiteral("PLC");
    const QString servidor = estacao.fieldByName(QStringLiteral("PLC_TAG_SERVER")).asString();
    const QString tag = estacao.fieldByName(QStringLiteral("PLC_TAG_IDENTIFICADOR")).asString();
    TConexaoOPC opc(platform::funcoesWTClient());
    if (!opc.ConectarServidorOPC(servidor))
        return {item, false, servidor + QStringLiteral(": not reachable")};
    const auto desconectar = qScopeGuard([&opc] { opc.Desconectar(); });
    if (opc.AdicionarItemOPC(tag, TConexaoOPC::slotIdentificador) == -1)
        return {item, false, servidor + QStringLiteral(" has no tag ") + tag};
    const QString valor = opc.LerItemOPC(TConexaoOPC::slotIdentificador);
    return {item, true, servidor + QStringLiteral(" ") + tag + QStringLiteral(" = ") + valor};
}

ItemVerificado esteiraServidor(int porta)
{
    const QString item = QStringLiteral("conveyor port");
    QTcpServer servidor;
    if (!servidor.listen(QHostAddress::Any, quint16(porta)))
        return {item, false, QStringLiteral("port %1: ").arg(porta) + servidor.errorString()};
    return {item, true, QStringLiteral("port %1 can be bound").arg(porta)};
}

ItemVerificado esteiraCliente(const QString &host, int porta)
{
    const QString item = QStringLiteral("conveyor");
    QTcpSocket socket;
    socket.connectToHost(host, quint16(porta));
    if (!socket.waitForConnected(5000))
        return {item, false, QStringLiteral("%1:%2: ").arg(host).arg(porta) + socket.errorString()};
    socket.disconnectFromHost();
    return {item, true, QStringLiteral("%1:%2 answers").arg(host).arg(porta)};
}

ItemVerificado leitorSerial(const db::Query &estacao)
{
    const QString item = QStringLiteral("serial reader");
    const QString porta = estacao.fieldByName(QStringLiteral("PORTA_LEITOR")).asString().trimmed();
    QSerialPort serial(porta);
    if (porta.isEmpty() || !serial.open(QIODevice::ReadWrite))
        return {item, false, porta + QStringLiteral(": ") + (porta.isEmpty() ? QStringLiteral("no port set") : serial.errorString())};
    serial.close();
    return {item, true, porta};
}

// The line's way in: its conveyor (server or client), its PLC or its reader.
ItemVerificado entradaDaLinha(int linha, const db::Query &dadosLinha, const db::Query &estacao)
{
    const QString fornecedor = dadosLinha.fieldByName(QStringLiteral("FORNECEDOR_ESTEIRA_AUTOMAT")).asString();
    const int porta = int(dadosLinha.fieldByName(QStringLiteral("PORT_AUTOMATIZACAO")).asInteger());
    if (fornecedor == QLatin1String("Asuan"))
        return plc(estacao);
    if (fornecedor == QLatin1String("Aplipack"))
        return esteiraCliente(dadosLinha.fieldByName(QStringLiteral("HOST_AUTOMATIZACAO")).asString(), porta);
    if (EsteiraCliente(fornecedor))
        return esteiraServidor(porta);
    if (dadosLinha.fieldByName(QStringLiteral("UTILIZA_ESTEIRA_AUTOMATIZADA")).asInteger() == 1)
        return {QStringLiteral("conveyor"), false,
                QStringLiteral("line %1 names no known conveyor supplier (%2)").arg(linha).arg(fornecedor)};
    return leitorSerial(estacao);
}

} // namespace

QList<ItemVerificado> VerificarInstalacao(std::optional<int> linha)
{
    QList<ItemVerificado> itens;
    itens.append(verificar(QStringLiteral("schema"), esquema));
    itens.append(verificar(QStringLiteral("state folder"), pastaEstado));
    itens.append(verificar(QStringLiteral("set-aside rows"), [&] { return separados(linha); }));

    double empresa = DataModule_Library->Database1.paramValue(QStringLiteral("DEFAULT COMPANY")).toDouble();
    std::optional<db::Query> dadosLinha;
    if (linha) {
        const ItemVerificado achada = verificar(QStringLiteral("line"), [&] {
            dadosLinha.emplace();
            dadosLinha->addLine(QStringLiteral("select codigo_empresa, fornecedor_esteira_automat, host_automatizacao, "));
            dadosLinha->addLine(QStringLiteral("       port_automatizacao, utiliza_esteira_automatizada, descricao "));
            dadosLinha->addLine(QStringLiteral("  from talvo_pcp.linha_producao where id_linha_producao = :linha"));
            dadosLinha->paramByName(QStringLiteral("linha")).setAsInteger(*linha);
            dadosLinha->open();
            if (dadosLinha->isEmpty())
                return ItemVerificado{QStringLiteral("line"), false, QStringLiteral("line %1 does not exist").arg(*linha)};
            empresa = dadosLinha->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
            return ItemVerificado{QStringLiteral("line"), true,
                                  QStringLiteral("%1 %2").arg(*linha).arg(dadosLinha->fieldByName(QStringLiteral("DESCRICAO")).asString())};
        });
        itens.append(achada);
        if (!achada.ok)
            dadosLinha.reset();
    }

    std::optional<db::Query> estacao;
    const ItemVerificado parametros = verificar(QStringLiteral("station"), [&] {
        estacao.emplace(parametrosEstacao(empresa));
        return ItemVerificado{QStringLiteral("station"), true, NomeEstacao()};
    });
    itens.append(parametros);
    if (!parametros.ok)
        return itens;
    itens.append(verificar(QStringLiteral("printer"), [&] { return impressora(*estacao); }));
    if (dadosLinha)
        itens.append(verificar(QStringLiteral("conveyor"), [&] { return entradaDaLinha(*linha, *dadosLinha, *estacao); }));
    return itens;
}
