-- Demo production lines (one per conveyor supplier and one serial-reader
-- line), the lines' user, the company parameters and the station
-- 'ESTACAO-DEMO'.

insert into talvo_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa, codigo_almoxarifado_producao,
                                      utiliza_esteira_automatizada, fornecedor_esteira_automat,
                                      host_automatizacao, port_automatizacao, timeout_pesagem,
                                      imprime_etiqueta_erro, id_layout_pre_etq_erro, tipo_processo,
                                      codigo_fabrica, desativar_controle_pc_produz, permite_selecionar_op) values
  (101, 1, 'LINHA 1 - APLIPACK',      1, 10, 1, 'Aplipack',     '127.0.0.1', 9101, 7000, 1, 2, 'E', '7', 0, 0),
  (102, 1, 'LINHA 2 - TORFRESMA',     1, 10, 1, 'Torfresma',    null,        9102, 7000, 1, 2, 'E', '7', 0, 0),
  (103, 1, 'LINHA 3 - WR AUTOMAÇÃO',  1, 10, 1, 'WR Automação', null,        9103, 7000, 1, 2, 'E', '7', 0, 0),
  (104, 1, 'LINHA 4 - ASUAN',         1, 10, 1, 'Asuan',        null,        null, 7000, 1, 2, 'E', '7', 0, 0),
  (105, 1, 'LINHA 5 - LEITOR SERIAL', 1, 10, 1, null,           null,        null, 3000, 1, 2, 'E', '7', 0, 0);

insert into talvo_pcp.usuario_linha_producao (id_linha_producao, usuario) values
  (101, 'talvo_demo'), (102, 'talvo_demo'), (103, 'talvo_demo'), (104, 'talvo_demo'), (105, 'talvo_demo');

-- Company production parameters; order 9001 is company 1's standing order.
insert into talvo_pcp.parametros (id_parametros, codigo_empresa, producao, reprocessamento, reclassificacao,
                                  hora_inicio_dia, informar_layout_reprocesso, tara_carretilha,
                                  tara_gancheira, utiliza_controle_producao, id_tabela_pcp) values
  (1, 1, 1, 2, 3, timestamp '2000-01-01 00:00:00', 0, 1.2, 0.8, 0, 9001),
  (2, 2, 1, 2, 3, timestamp '2000-01-01 00:00:00', 0, 1.2, 0.8, 0, null);

-- Box numbers: eight digits from the sequence plus the plant code (company 1),
-- six digits alone (company 2).
insert into talvo_pcp.parametro_numero_etiqueta (codigo_empresa, formato_numero_caixa, imprime_empresa) values
  (1, null, 1),
  (2, '000000', 0);

insert into talvo_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote, operacao, descricao) values
  (1, 1, 1, 'P', 'Lote padrão de produção');

-- Station ---------------------------------------------------------------------

insert into talvo_pcp.balanca (id_balanca, nome_modelo_balanca, rotina, forma_envio_peso,
                               posicao_inicio_seq_pesagem, tamanho_seq_pesagem) values
  (1, 'BALANCA GENERICA DEMO', 'G', 0, null, null);

-- Scale frames of the demo: the stability character 'E' (stable) or 'O'
-- (oscillating), six weight digits with three decimals and a carriage
-- return, e.g. "E010500" + CR = 10.500 kg.  The reader sends the 25-character
-- pre-label code ended by a carriage return.
insert into talvo_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, balanca, porta,
                                         bits_segundos, bits_dados, bits_parada, paridade, controle_fluxo,
                                         caracter_estab, caracter_zerada, inicio_string, fim_string,
                                         numero_decimais, posicoes_estab, posicoes_peso, tamanho_string,
                                         quantidade_verificacao_peso, variacao_verificacao_peso, sleep,
                                         utiliza_estabilizacao_balanca, porta_leitor, tipo_leitor,
                                         string_inicio_leitor, string_fim_leitor, bits_segundos_leitor,
                                         bits_dados_leitor, bits_parada_leitor, paridade_leitor,
                                         controle_fluxo_leitor, terminal_sem_porta_serial,
                                         usa_spool_impressao_etiqueta, porta_impressora_1, porta_impressora_2,
                                         resolucao_impressora_zebra, plc_comunicacao, plc_tag_server,
                                         plc_tag_identificador, plc_tag_read_item1, plc_tag_write_item1) values
  (1, 1, 'ESTACAO-DEMO', 'BALANCA GENERICA DEMO', '/tmp/talvo-demo/balanca',
   9600, 8, 1, 'NENHUM', 'NENHUM', 'E', 'O', 0, 13, 3, 1, 2, 6, 3, 0, 0, 1,
   '/tmp/talvo-demo/leitor', 'SERIAL', '', chr(13), 9600, 8, 1, 'NENHUM', 'NENHUM', 0,
   0, 'tcp://127.0.0.1:9100', null, '1', 'OPC', 'Demo.OPC.Esteira',
   'ESTEIRA.IDENTIFICADOR', 'ESTEIRA.DADOS', 'ESTEIRA.PRONTO');

-- Item 11: serial scale (default); item 12: network scale.
insert into talvo_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca,
                                              descricao_balanca, padrao, comunicacao, porta, ip, ip_porta,
                                              bits_segundos, bits_dados, bits_parada, paridade, controle_fluxo,
                                              caracter_estab, caracter_zerada, inicio_string, fim_string,
                                              numero_decimais, posicoes_estab, posicoes_peso, tamanho_string,
                                              quantidade_verificacao_peso, sleep, utiliza_estabilizacao_balanca,
                                              tamanho_buffer) values
  (11, 1, 1, 'Balança serial da linha 5', 1, 'S', '/tmp/talvo-demo/balanca', null, null,
   9600, 8, 1, 'NENHUM', 'NENHUM', 'E', 'O', 0, 13, 3, 1, 2, 6, 3, 0, 1, 0),
  (12, 1, 1, 'Balança de rede', 0, 'I', null, '127.0.0.1', 9200,
   null, null, null, null, null, 'E', 'O', 0, 13, 3, 1, 2, 6, 3, 0, 1, 0);
