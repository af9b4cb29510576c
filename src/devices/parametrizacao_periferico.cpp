#include "devices/parametrizacao_periferico.h"

#include "db/query.h"
#include "devices/parametrizacao_periferico_sql.h"

#include <QLocale>

namespace {

class Leitura {
public:
    explicit Leitura(const db::Query &query) : m_query(query) {}

    QString texto(const char *coluna) const { return campo(coluna).asString(); }
    QString primeiroCaracter(const char *coluna) const { return texto(coluna).left(1); }
    QString maiusculas(const char *coluna) const { return QLocale().toUpper(texto(coluna)); }
    // Linux device paths are case-sensitive: a name with a path stays as
    // stored, a bare port name is upper-cased like every other name.
    QString porta(const char *coluna) const
    {
        const QString valor = texto(coluna);
        return valor.startsWith(QLatin1Char('/')) ? valor : QLocale().toUpper(valor);
    }
    qint32 inteiro(const char *coluna) const { return qint32(campo(coluna).asInteger()); }
    qint16 inteiroCurto(const char *coluna) const { return qint16(campo(coluna).asInteger()); }
    double real(const char *coluna) const { return campo(coluna).asFloat(); }
    bool marcado(const char *coluna) const { return campo(coluna).asInteger() == 1; }

    TParidadePeriferico paridade(const char *coluna) const
    {
        const QString palavra = maiusculas(coluna);
        if (palavra == QLatin1String("NENHUM"))
            return ppNenhum;
        if (palavra == QLatin1String("PAR"))
            return ppPar;
        if (palavra == QStringLiteral("ÍMPAR"))
            return ppImpar;
        if (palavra == QLatin1String("MARCA"))
            return ppMarca;
        return ppEspaco;
    }

    TControleFluxo fluxo(const char *coluna) const
    {
        const QString palavra = maiusculas(coluna);
        if (palavra == QLatin1String("HARDWARE"))
            return cfHardware;
        if (palavra == QLatin1String("SOFTWARE"))
            return cfSoftware;
        return cfNenhum;
    }

private:
    db::Field campo(const char *coluna) const { return m_query.fieldByName(QLatin1String(coluna)); }

    const db::Query &m_query;
};

void Preencher(TParametrizacaoPeriferico &p, const Leitura &l)
{
    p.ArmazenaBuffer = l.marcado("ARMAZENA_BUFFER");
    p.Balanca = l.maiusculas("NOME_MODELO_BALANCA");
    p.TipoRotinaBalanca = l.maiusculas("ROTINA");
    p.PortaComunicacao = l.porta("PORTA");
    p.TempoEspera = l.inteiro("SLEEP");
    p.CaracterEstab = l.primeiroCaracter("CARACTER_ESTAB");
    p.CaracterOsc = l.primeiroCaracter("CARACTER_ZERADA");
    p.MascaraStringPeso = l.texto("MASCARA_STRING_PESO");
    p.UtilizaEstabilizacaoBalanca = l.inteiro("UTILIZA_ESTABILIZACAO_BALANCA");
    p.UtilizaEstabilizacaoBalancao = l.inteiro("UTILIZA_ESTABILIZACAO_BALANCAO");
    p.TamanhoBuffer = l.inteiro("TAMANHO_BUFFER");
    p.TamanhoString = l.inteiro("TAMANHO_STRING");
    p.NumeroDecimais = l.inteiro("NUMERO_DECIMAIS");
    p.CaracterInicio = l.inteiro("INICIO_STRING");
    p.CaracterFim = l.inteiro("FIM_STRING");
    p.PosicoesInicioPeso = l.inteiro("POSICOES_PESO");
    p.PosicoesInicioEstab = l.inteiro("POSICOES_ESTAB");
    p.QuantidadeVerificacaoPeso = l.inteiro("QUANTIDADE_VERIFICACAO_PESO");
    p.VariacaoVerificacaoPeso = l.inteiro("VARIACAO_VERIFICACAO_PESO");
    p.BitsSegundos = l.inteiro("BITS_SEGUNDOS");
    p.BitsDados = l.inteiro("BITS_DADOS");
    p.BitsParada = l.real("BITS_PARADA");
    p.Paridade = l.paridade("PARIDADE");
    p.ControleFluxo = l.fluxo("CONTROLE_FLUXO");
    p.IntervaloPeso = l.inteiro("INTERVALO_PESO");

    p.PortaComunicacaoLeitor = l.porta("PORTA_LEITOR");
    p.TipoLeitor = l.texto("TIPO_LEITOR");
    p.StringInicioLeitor = l.texto("STRING_INICIO_LEITOR");
    p.StringFimLeitor = l.texto("STRING_FIM_LEITOR");
    p.BitsSegundosLeitor = l.inteiro("BITS_SEGUNDOS_LEITOR");
    p.BitsDadosLeitor = l.inteiro("BITS_DADOS_LEITOR");
    p.BitsParadaLeitor = l.real("BITS_PARADA_LEITOR");
    p.ParidadeLeitor = l.paridade("PARIDADE_LEITOR");
    p.ControleFluxoLeitor = l.fluxo("CONTROLE_FLUXO_LEITOR");
    p.EnviarFeedBackLeitorSerial = l.inteiro("ENVIAR_FEEDBACK_LEITOR_SERIAL");
    p.FormaEnvioPeso = l.inteiro("FORMA_ENVIO_PESO");
    p.PosicaoInicioIndicadorPesagem = l.inteiro("POSICAO_INICIO_SEQ_PESAGEM");
    p.TamanhoIndicadorPesagem = l.inteiro("TAMANHO_SEQ_PESAGEM");

    p.AtivaLeitor2 = l.inteiro("ATIVA_LEITOR_2");
    p.PortaComunicacaoLeitor2 = l.porta("PORTA_LEITOR_2");
    p.TipoLeitor2 = l.texto("TIPO_LEITOR_2");
    p.StringInicioLeitor2 = l.texto("STRING_INICIO_LEITOR_2");
    p.StringFimLeitor2 = l.texto("STRING_FIM_LEITOR_2");
    p.BitsSegundosLeitor2 = l.inteiro("BITS_SEGUNDOS_LEITOR_2");
    p.BitsDadosLeitor2 = l.inteiro("BITS_DADOS_LEITOR_2");
    p.BitsParadaLeitor2 = l.real("BITS_PARADA_LEITOR_2");
    p.ParidadeLeitor2 = l.paridade("PARIDADE_LEITOR_2");
    p.ControleFluxoLeitor2 = l.fluxo("CONTROLE_FLUXO_LEITOR_2");
    p.EnviarFeedBackLeitorSerial2 = l.inteiro("ENV_FEEDBACK_LEITOR_SERIAL_2");

    p.PortaComunicacaoLeitorPH = l.porta("PORTA_LEITOR_PH");
    p.TipoLeitorPH = l.texto("TIPO_LEITOR_PH");
    p.BitsSegundosLeitorPH = l.inteiro("BITS_SEGUNDOS_LEITOR_PH");
    p.BitsDadosLeitorPH = l.inteiro("BITS_DADOS_LEITOR_PH");
    p.BitsParadaLeitorPH = l.real("BITS_PARADA_LEITOR_PH");
    p.ParidadeLeitorPH = l.paridade("PARIDADE_LEITOR_PH");
    p.ControleFluxoLeitorPH = l.fluxo("CONTROLE_FLUXO_LEITOR_PH");
    p.TerminalPossuiLeitorPH = l.inteiro("UTILIZA_LEITOR_PH");
    p.StringInicioLeitorPH = l.texto("STRING_INICIO_LEITOR_PH");
    p.StringFimLeitorPH = l.texto("STRING_FIM_LEITOR_PH");
    p.TamanhoMedicaoPH = l.inteiro("TAMANHO_MEDICAO_PH");
    p.PosicaoInicioMedicaoPH = l.inteiro("POSICAO_INICIO_MEDICAO_PH");
    p.NumeroDecimaisMedicaoPH = l.inteiro("NUMERO_DECIMAIS_MEDICAO_PH");

    p.UsaSpoolImpressaoEtiqueta = l.marcado("USA_SPOOL_IMPRESSAO_ETIQUETA");
    p.TerminalSemPortaSerial = l.inteiro("TERMINAL_SEM_PORTA_SERIAL");
    p.utilizaRFID = l.inteiro("UTILIZA_RFID");

    p.EquipClasConfirmacaoAuto = l.marcado("EQUIP_CLAS_CONFIRMACAO_AUTO");
    p.EquipClasCarcIniStr = l.texto("EQUIP_CLAS_CARC_INI_STR");
    p.EquipClasCarcFimStr = l.texto("EQUIP_CLAS_CARC_FIM_STR");
    p.EquipClasPortaComunicacao = l.porta("EQUIP_CLAS_PORTA");
    p.EquipClasBitsSegundos = l.inteiro("EQUIP_CLAS_BITS_SEGUNDOS");
    p.EquipClasBitsDados = l.inteiro("EQUIP_CLAS_BITS_DADOS");
    p.EquipClasBitsParada = l.inteiro("EQUIP_CLAS_BITS_PARADA");
    p.EquipClasParidade = l.paridade("EQUIP_CLAS_PARIDADE");
    p.EquipClasControleFluxo = l.fluxo("EQUIP_CLAS_CONTROLE_FLUXO");
    p.PosicaoInicialToucinho = l.inteiroCurto("EQUIP_CLAS_INICIO_TOUCINHO");
    p.TamanhoToucinho = l.inteiroCurto("EQUIP_CLAS_TAMANHO_TOUCINHO");
    p.PosicaoInicialLombo = l.inteiroCurto("EQUIP_CLAS_INICIO_LOMBO");
    p.TamanhoLombo = l.inteiroCurto("EQUIP_CLAS_TAMANHO_LOMBO");
    p.PosicaoCarneMagra = l.inteiroCurto("EQUIP_CLAS_INICIO_PCM");
    p.TamanhoCarneMagra = l.inteiroCurto("EQUIP_CLAS_TAMANHO_PCM");

    p.ComandoLeituraPrix = l.inteiroCurto("COMANDO_LEITURA_BALANCA");
    p.protocoloBalancaPrix = l.inteiroCurto("PROTOCOLO_CAPTURA_PESO");
    p.trocarProdBalancaZerada = l.inteiroCurto("TROCAR_PROD_BALANCA_ZERADA");
    p.protocoloCapturaPeso = l.inteiroCurto("PROTOCOLO_CAPTURA_PESO");
    p.portaImpressora1 = l.texto("PORTA_IMPRESSORA_1");
    p.portaImpressora2 = l.texto("PORTA_IMPRESSORA_2");
    p.balancaComunicacao = l.texto("COMUNICACAO");
    p.balancaIP = l.texto("IP");
    p.balancaIpPorta = quint16(l.inteiro("IP_PORTA"));
    p.terminalDIF = l.inteiroCurto("TERMINAL_DIF");
    p.detectar_porta_serial = l.inteiroCurto("detectar_porta_serial");
    p.id_parametro_balanca_item = l.real("id_parametro_balanca_item");
    p.id_parametro_balanca = l.real("id_parametro_balanca");
}

} // namespace

TParametrizacaoPeriferico CarregarParametrizacaoPeriferico(int CodigoEmpresa, const QString &Estacao, int ItemBalanca)
{
    TParametrizacaoPeriferico resultado;

    db::Query query(QStringLiteral("Data_Base"));
    AdicionarConsultaParametrizacaoPeriferico(query);
    if (ItemBalanca != 0) {
        query.addLine(QStringLiteral("AND PBI.ID_PARAMETRO_BALANCA_ITEM = :ITEM_BALANCA"));
    } else {
        query.addLine(QStringLiteral("AND NVL(PBI.PADRAO,1) = 1"));
        // Keeps the parameter present so both filters bind the same three.
        query.addLine(QStringLiteral("AND :ITEM_BALANCA = :ITEM_BALANCA"));
    }
    query.paramByName(QStringLiteral("NOME_ESTACAO")).setAsString(Estacao);
    query.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(CodigoEmpresa);
    query.paramByName(QStringLiteral("ITEM_BALANCA")).setAsInteger(ItemBalanca);
    query.open();

    if (query.isEmpty())
        return resultado;
    resultado.Parametrizado = true;
    Preencher(resultado, Leitura(query));
    return resultado;
}
