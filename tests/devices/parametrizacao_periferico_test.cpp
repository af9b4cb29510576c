// Loading a station's peripheral parameters from the database.
#include "db/query.h"
#include "devices/parametrizacao_periferico.h"
#include "devices/parametrizacao_periferico_sql.h"
#include "support/bound_data_module.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

namespace {

// The rows go in once for the whole suite and the tests only read them, so the tests can run in
// any order.
class ParametrizacaoPeriferico : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testsupport::Connection banco;
        // Station 9000 has a default item, 9002, and another, 9003; 9010 has no item; 9020 belongs
        // to company 2 but shares the name ESTACAO1 with 9000. The expectations below rest on the
        // lower-case names, accented words, fractions and nulls stored here, so a value changed
        // here has to be followed through the tests.
        banco.exec(QStringLiteral(R"(
insert into talvo_pcp.balanca (id_balanca, nome_modelo_balanca, rotina, forma_envio_peso,
                               posicao_inicio_seq_pesagem, tamanho_seq_pesagem)
values (9001, 'Toledo 9091', 'g', 1, 3, 4);

insert into talvo_pcp.parametro_balanca (
  id_parametro_balanca, codigo_empresa, estacao, balanca, porta, bits_segundos, bits_dados, bits_parada,
  paridade, controle_fluxo, caracter_estab, caracter_zerada, numero_decimais, posicoes_peso, posicoes_estab,
  tamanho_string, sleep, utiliza_estabilizacao_balanca, utiliza_estabilizacao_balancao,
  quantidade_verificacao_peso, variacao_verificacao_peso, armazena_buffer, inicio_string, fim_string,
  porta_leitor, tipo_leitor, string_inicio_leitor, string_fim_leitor, bits_segundos_leitor,
  bits_dados_leitor, bits_parada_leitor, paridade_leitor, controle_fluxo_leitor,
  porta_leitor_2, paridade_leitor_2, controle_fluxo_leitor_2, bits_parada_leitor_ph,
  equip_clas_bits_parada, equip_clas_paridade, equip_clas_inicio_toucinho, equip_clas_porta,
  usa_spool_impressao_etiqueta, equip_clas_confirmacao_auto, trocar_prod_balanca_zerada,
  porta_impressora_1, porta_impressora_2, terminal_dif)
values
 (9000, 1, 'ESTACAO1', 'balança própria', 'com1', 9600, 8, 1, 'par', 'hardware', 'EST', 'Z', 3, 2, 1,
  6, 50, 0, 1, 3, 0.5, 1, 2, 3,
  'ttyusb0', 'Scanner', '#', '\r', 4800,
  7, 1.5, 'ímpar', 'xon',
  '/tmp/Leitor2', 'Marca', 'SOFTWARE', 2,
  1.5, 'nenhum', 12, 'com7',
  2, 1, 1,
  '/dev/usb/lp0', 'tcp://10.0.0.9:9100', 1),
 (9010, 1, 'SEMITENS', 'balança própria', 'COM2', 2400, 7, 2,
  null, 'NENHUM', 'S', 'O', 2, 3, 2,
  5, 10, 1, 0, 0, 2, 0, 0, 0,
  null, null, null, null, null,
  null, null, null, null,
  null, null, null, null,
  null, null, null, null,
  0, 0, 0,
  'LPT1', null, 0),
 (9020, 2, 'ESTACAO1', null, 'COM9', null, null, null,
  'espaço', null, null, null, null, null, null,
  null, null, null, null, null, null, null, null, null,
  null, null, null, null, null,
  null, null, null, null,
  null, null, null, null,
  null, null, null, null,
  0, 0, 0,
  null, null, 0);

-- Station 9000: a default item with its own model and values, and a second
-- item that is not the default.
insert into talvo_pcp.parametro_balanca_item (
  id_parametro_balanca_item, id_parametro_balanca, id_balanca, padrao, comunicacao, porta, ip, ip_porta,
  detectar_porta_serial, tamanho_buffer, bits_segundos, paridade, caracter_estab, posicoes_peso,
  comando_leitura_balanca, protocolo_captura_peso, forma_envio_peso)
values
 (9002, 9000, 9001, 1, 's', null, null, null, 1, 10, 115200, null, 'ok', 4, 5, 1, null),
 (9003, 9000, null, 0, 'I', 'COM3', '192.168.0.10', 40001, 0, null, null, 'MARCA', null, null, null, 2, 7);
)"));
    }

    BoundDataModule dm;
};

} // namespace

TEST_F(ParametrizacaoPeriferico, DefaultItemOverridesTheStationAndConvertsEachColumn)
{
    // Item 0 asks for the station's default item, the one with padrao 1: here 9002 and not 9003.
    const TParametrizacaoPeriferico p = CarregarParametrizacaoPeriferico(1, QStringLiteral("ESTACAO1"), 0);

    ASSERT_TRUE(p.Parametrizado);
    EXPECT_EQ(p.id_parametro_balanca_item.toDouble(), 9002.0);
    EXPECT_EQ(p.id_parametro_balanca.toDouble(), 9000.0);
    // Item values win; the station fills what the item leaves null.
    EXPECT_EQ(p.BitsSegundos, 115200);
    // The item's 4 wins over the station's posicoes_peso of 2, while the item gives no data bits
    // and the station's 8 stays.
    EXPECT_EQ(p.PosicoesInicioPeso, 4);
    EXPECT_EQ(p.BitsDados, 8);
    EXPECT_EQ(p.TamanhoBuffer, 10);
    // Null item parity falls back to the station's word.
    EXPECT_EQ(p.Paridade, ppPar);
    EXPECT_EQ(p.ControleFluxo, cfHardware);
    // Model name and routine come from the scale model, upper-cased.
    EXPECT_EQ(p.Balanca, QStringLiteral("TOLEDO 9091"));
    EXPECT_EQ(p.TipoRotinaBalanca, QStringLiteral("G"));
    // The item leaves forma_envio_peso null, so the model's 1 is used. Item 9003 carries its own
    // 7, and the next test expects that value instead.
    EXPECT_EQ(p.FormaEnvioPeso, 1);
    EXPECT_EQ(p.PosicaoInicioIndicadorPesagem, 3);
    EXPECT_EQ(p.TamanhoIndicadorPesagem, 4);
    // First character only.
    EXPECT_EQ(p.CaracterEstab, QStringLiteral("o"));
    // Filled from the station's caracter_zerada column.
    EXPECT_EQ(p.CaracterOsc, QStringLiteral("Z"));
    // Bare port names are upper-cased; a path is kept as stored.
    EXPECT_EQ(p.PortaComunicacao, QStringLiteral("COM1"));
    EXPECT_EQ(p.PortaComunicacaoLeitor, QStringLiteral("TTYUSB0"));
    EXPECT_EQ(p.PortaComunicacaoLeitor2, QStringLiteral("/tmp/Leitor2"));
    EXPECT_EQ(p.EquipClasPortaComunicacao, QStringLiteral("COM7"));
    // Reader words: accented parity is recognised, an unknown flow word is none.
    EXPECT_EQ(p.ParidadeLeitor, ppImpar);
    EXPECT_EQ(p.ControleFluxoLeitor, cfNenhum);
    EXPECT_EQ(p.ParidadeLeitor2, ppMarca);
    EXPECT_EQ(p.ControleFluxoLeitor2, cfSoftware);
    EXPECT_EQ(p.EquipClasParidade, ppNenhum);
    // Null parities are space parity.
    EXPECT_EQ(p.ParidadeLeitorPH, ppEspaco);
    EXPECT_EQ(p.BitsSegundosLeitor, 4800);
    EXPECT_EQ(p.BitsDadosLeitor, 7);
    // This column keeps its fraction, unlike equip_clas_bits_parada below, where the same stored
    // 1.5 arrives as 2.
    EXPECT_DOUBLE_EQ(p.BitsParadaLeitor, 1.5);
    EXPECT_DOUBLE_EQ(p.BitsParadaLeitorPH, 2.0);
    // Read as integers (the database layer rounds) and stored as reals.
    EXPECT_DOUBLE_EQ(p.VariacaoVerificacaoPeso, 1.0);
    // Halves go up: 0.5 became 1 in the line above and 1.5 becomes 2 here.
    EXPECT_DOUBLE_EQ(p.EquipClasBitsParada, 2.0);
    // Flags are true only for the value 1.
    EXPECT_TRUE(p.ArmazenaBuffer);
    // Stored as 2, which a plain test for non-zero would take as true.
    EXPECT_FALSE(p.UsaSpoolImpressaoEtiqueta);
    EXPECT_TRUE(p.EquipClasConfirmacaoAuto);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 0);
    EXPECT_EQ(p.QuantidadeVerificacaoPeso, 3);
    EXPECT_EQ(p.TempoEspera, 50);
    EXPECT_EQ(p.CaracterInicio, 2);
    EXPECT_EQ(p.CaracterFim, 3);
    EXPECT_EQ(p.TipoLeitor, QStringLiteral("Scanner"));
    EXPECT_EQ(p.StringInicioLeitor, QStringLiteral("#"));
    EXPECT_EQ(p.PosicaoInicialToucinho, 12);
    // Comes from the item's comando_leitura_balanca.
    EXPECT_EQ(p.ComandoLeituraPrix, 5);
    EXPECT_EQ(p.protocoloBalancaPrix, 1);
    EXPECT_EQ(p.protocoloCapturaPeso, 1);
    EXPECT_EQ(p.trocarProdBalancaZerada, 1);
    EXPECT_EQ(p.detectar_porta_serial, 1);
    EXPECT_EQ(p.terminalDIF, 1);
    // Printer addresses keep the case they were stored in; upper-casing would break a device path.
    EXPECT_EQ(p.portaImpressora1, QStringLiteral("/dev/usb/lp0"));
    EXPECT_EQ(p.portaImpressora2, QStringLiteral("tcp://10.0.0.9:9100"));
    // Stored as written: callers compare with "S" and "I".
    EXPECT_EQ(p.balancaComunicacao, QStringLiteral("s"));
}

TEST_F(ParametrizacaoPeriferico, GivenItemIsLoadedEvenWhenNotTheDefault)
{
    // Item 9003 has padrao 0, so an explicit id bypasses the default mark. The item still has to
    // belong to the station asked for, as NoRowGivesTheResetRecord shows.
    const TParametrizacaoPeriferico p = CarregarParametrizacaoPeriferico(1, QStringLiteral("ESTACAO1"), 9003);

    ASSERT_TRUE(p.Parametrizado);
    EXPECT_EQ(p.id_parametro_balanca_item.toDouble(), 9003.0);
    EXPECT_EQ(p.balancaComunicacao, QStringLiteral("I"));
    EXPECT_EQ(p.balancaIP, QStringLiteral("192.168.0.10"));
    EXPECT_EQ(p.balancaIpPorta, 40001);
    EXPECT_EQ(p.PortaComunicacao, QStringLiteral("COM3"));
    EXPECT_EQ(p.Paridade, ppMarca);
    // The first character of the station's EST, because the item has no caracter_estab. The 9600
    // below comes from the station in the same way.
    EXPECT_EQ(p.CaracterEstab, QStringLiteral("E"));
    EXPECT_EQ(p.BitsSegundos, 9600);
    // A null tamanho_buffer gives 0; the station's tamanho_string of 6 does not stand in for it.
    EXPECT_EQ(p.TamanhoBuffer, 0);
    // Without a model: the station's own scale text and the generic routine.
    EXPECT_EQ(p.Balanca, QStringLiteral("BALANÇA PRÓPRIA"));
    EXPECT_EQ(p.TipoRotinaBalanca, QStringLiteral("G"));
    EXPECT_EQ(p.FormaEnvioPeso, 7);
    EXPECT_EQ(p.protocoloCapturaPeso, 2);
}

TEST_F(ParametrizacaoPeriferico, StationWithoutItemsUsesTheStationValues)
{
    const TParametrizacaoPeriferico p = CarregarParametrizacaoPeriferico(1, QStringLiteral("SEMITENS"), 0);

    ASSERT_TRUE(p.Parametrizado);
    // An id of 0 tells the caller that no item took part. The station row is loaded on its own,
    // and Parametrizado is true all the same.
    EXPECT_EQ(p.id_parametro_balanca_item.toDouble(), 0.0);
    EXPECT_EQ(p.id_parametro_balanca.toDouble(), 9010.0);
    EXPECT_EQ(p.PortaComunicacao, QStringLiteral("COM2"));
    EXPECT_EQ(p.BitsSegundos, 2400);
    EXPECT_EQ(p.BitsDados, 7);
    EXPECT_DOUBLE_EQ(p.BitsParada, 2.0);
    // A null parity in a loaded row becomes space parity, whereas the record for a missing row has
    // ppNenhum. The two cases have to stay apart.
    EXPECT_EQ(p.Paridade, ppEspaco);
    EXPECT_EQ(p.ControleFluxo, cfNenhum);
    EXPECT_EQ(p.CaracterEstab, QStringLiteral("S"));
    EXPECT_EQ(p.NumeroDecimais, 2);
    EXPECT_EQ(p.PosicoesInicioPeso, 3);
    EXPECT_EQ(p.PosicoesInicioEstab, 2);
    EXPECT_EQ(p.TamanhoString, 5);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 1);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalancao, 0);
    EXPECT_EQ(p.Balanca, QStringLiteral("BALANÇA PRÓPRIA"));
    EXPECT_EQ(p.TipoRotinaBalanca, QStringLiteral("G"));
    // The station's tamanho_string is 5, yet the buffer length is 0 because there is no item to
    // give one.
    EXPECT_EQ(p.TamanhoBuffer, 0);
    EXPECT_TRUE(p.balancaComunicacao.isEmpty());
    EXPECT_TRUE(p.PortaComunicacaoLeitor.isEmpty());
    EXPECT_EQ(p.ParidadeLeitor, ppEspaco);
}

TEST_F(ParametrizacaoPeriferico, NoRowGivesTheResetRecord)
{
    struct Caso {
        int empresa;
        const char *estacao;
        int item;
    };
    // Unknown station, other company's station, an item of another station.
    for (const Caso &c : {Caso{1, "OUTRA", 0}, Caso{3, "ESTACAO1", 0}, Caso{1, "SEMITENS", 9002}}) {
        // Item 9002 exists, but under station 9000. Asked for through SEMITENS it gives no row at
        // all, not the plain station values that item 0 gives for that station.
        SCOPED_TRACE(c.estacao);
        const TParametrizacaoPeriferico p =
            CarregarParametrizacaoPeriferico(c.empresa, QString::fromLatin1(c.estacao), c.item);
        EXPECT_FALSE(p.Parametrizado);
        // The reset record is not all zeros: both stabilisation settings start at 1, so code that
        // builds or clears a record must not simply zero it.
        EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 1);
        EXPECT_EQ(p.UtilizaEstabilizacaoBalancao, 1);
        EXPECT_EQ(p.Paridade, ppNenhum);
        EXPECT_EQ(p.ControleFluxo, cfNenhum);
        EXPECT_TRUE(p.PortaComunicacao.isEmpty());
        EXPECT_EQ(p.id_parametro_balanca_item.toDouble(), 0.0);
        EXPECT_EQ(p.BitsSegundos, 0);
    }
    // The other company's row of the same station name is its own.
    const TParametrizacaoPeriferico outra = CarregarParametrizacaoPeriferico(2, QStringLiteral("ESTACAO1"), 0);
    ASSERT_TRUE(outra.Parametrizado);
    // Company and station name pick the row together: for company 1 the same station name gave
    // COM1.
    EXPECT_EQ(outra.PortaComunicacao, QStringLiteral("COM9"));
    EXPECT_EQ(outra.Paridade, ppEspaco);
}

TEST_F(ParametrizacaoPeriferico, FormQueryReadsTheDefaultItemsPrinterPort)
{
    db::Query q;
    // The call supplies the SQL; the caller binds the company and the station name and then opens
    // the query.
    PrepararParametrosProducao(q);
    // A rewrite of the query has to keep this marker in its text.
    EXPECT_TRUE(q.sqlText().contains(QStringLiteral("/*ROTINASBALANCA*/")));
    q.paramByName(QStringLiteral("codigo_empresa")).setAsInteger(1);
    q.paramByName(QStringLiteral("NOME_ESTACAO")).setAsString(QStringLiteral("ESTACAO1"));
    q.open();
    ASSERT_FALSE(q.isEmpty());
    // Counts the columns of the whole query, so adding or removing one means changing this number
    // too.
    EXPECT_EQ(q.fieldCount(), 97);
    EXPECT_EQ(q.fieldByName(QStringLiteral("PORTA_IMPRESSORA_1")).asString(), QStringLiteral("/dev/usb/lp0"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).asInteger(), 9002);
    // The station has two items, so reaching the end after a single step proves that 9003, which
    // is not the default, was filtered out and did not double the station's row.
    q.next();
    EXPECT_TRUE(q.eof());
}
