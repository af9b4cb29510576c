-- Production orders of the current production day and pre-labels ready to be
-- read.  Dates follow current_date, so the demo works on any day.
--
-- Orders:  9001 company 1's standing order (no date), line 101
--          9002..9005 programmed for today on lines 102..105
--          9006 programmed for today on line 101, export sales order 7001
--               (lot separation and sampling)

insert into talvo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, id_linha_producao, data_programacao,
                                  situacao, prioridade, operacao, origem, id_ordem_venda) values
  (9001, 1, 'ORDEM PADRÃO DA EMPRESA',       101, null,                   'A', 1, 'P', 'E', null),
  (9002, 1, 'PRODUÇÃO DO DIA - TORFRESMA',   102, current_date::timestamp, 'A', 1, 'P', 'E', null),
  (9003, 1, 'PRODUÇÃO DO DIA - WR',          103, current_date::timestamp, 'A', 1, 'P', 'E', null),
  (9004, 1, 'PRODUÇÃO DO DIA - ASUAN',       104, current_date::timestamp, 'A', 1, 'P', 'E', null),
  (9005, 1, 'PRODUÇÃO DO DIA - SERIAL',      105, current_date::timestamp, 'A', 1, 'P', 'E', null),
  (9006, 1, 'EXPORTAÇÃO UE - APLIPACK',      101, current_date::timestamp, 'A', 2, 'P', 'E', 7001);

-- Items: id = order * 10 + n.
insert into talvo_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
                                       prioridade_producao, codigo_almoxarifado, id_ordem_venda,
                                       id_parametro_lote, id_idioma, id_layout_exp, dias_validade,
                                       quantidade_produzir, tolerancia, tipo_unidade_medida,
                                       qtd_minima_pecas, qtd_maxima_pecas, limite_minimo_peso,
                                       limite_maximo_peso, fator_rastreabilidade_desossa, sexo) values
  (90011, 9001, 1001, 'A', 1, 10, null, 1, 1, 1, 30, 1000, 0, 'U', 1, 99, 0, 0, 1, null),
  (90012, 9001, 1002, 'A', 2, 10, null, 1, 1, 1, 30, 1000, 0, 'U', 1, 99, 0, 0, 1, null),
  (90021, 9002, 1001, 'A', 1, 10, null, 1, 1, 1, 30, 500,  0, 'U', 1, 99, 0, 0, 1, null),
  (90022, 9002, 1002, 'A', 2, 10, null, 1, 1, 1, 30, 500,  0, 'U', 1, 99, 0, 0, 1, null),
  (90031, 9003, 1001, 'A', 1, 10, null, 1, 1, 1, 30, 500,  0, 'U', 1, 99, 0, 0, 1, null),
  (90032, 9003, 1002, 'A', 2, 10, null, 1, 1, 1, 30, 500,  0, 'U', 1, 99, 0, 0, 1, null),
  (90041, 9004, 1001, 'A', 1, 10, null, 1, 1, 1, 30, 500,  0, 'U', 1, 99, 0, 0, 1, null),
  (90042, 9004, 1002, 'A', 2, 10, null, 1, 1, 1, 30, 500,  0, 'U', 1, 99, 0, 0, 1, null),
  -- the serial line prints its boxes with the field-by-field layout
  (90051, 9005, 1001, 'A', 1, 10, null, 1, 1, 3, 30, 500,  0, 'U', 1, 99, 0, 0, 1, null),
  (90052, 9005, 1002, 'A', 2, 10, null, 1, 1, 1, 30, 500,  0, 'U', 1, 99, 0, 0, 1, null),
  -- standard weight product printed with the field-by-field layout
  (90053, 9005, 1003, 'A', 3, 10, null, 1, 1, 3, 365, 500, 0, 'U', 1, 99, 0, 0, 1, null),
  (90061, 9006, 1004, 'A', 1, 10, 7001, 1, 1, 1, 60, 600, 0, 'P', 1, 99, 0, 0, 1, null);

-- Pre-labels: number = line * 10000 + n (Aplipack reads the 7-character
-- alphanumeric id instead).  Box codes of the reader and of Torfresma/WR/Asuan
-- are the product code in 9 digits followed by the pre-label number in 10
-- digits, e.g. 000000101 0001010001.  Samples: n = 9 is a sample still to be
-- collected (refused with the sample error), n = 10 a collected sample.
insert into talvo_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto,
                                    codigo_empresa, amostra, data_coleta_amostra, data_criacao)
select l.id_linha * 10000 + n,
       l.prefixo || lpad(n::text, 4, '0'),
       l.id_linha,
       case when n % 2 = 1 then 1001 else 1002 end,
       1,
       case when n in (9, 10) then 'S' else 'N' end,
       case when n = 10 then current_date::timestamp + interval '6 hours' end,
       current_date::timestamp
  from (values (101, 'APL'), (102, 'TOR'), (103, 'WRA'), (104, 'ASU'), (105, 'SER')) as l(id_linha, prefixo),
       generate_series(1, 10) as n;

-- Standard-weight product on the serial line.
insert into talvo_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto,
                                    codigo_empresa, amostra, data_criacao)
select 1050000 + n, 'SPP' || lpad(n::text, 4, '0'), 105, 1003, 1, 'N', current_date::timestamp
  from generate_series(11, 15) as n;

-- Export product with lot separation on the Aplipack line.
insert into talvo_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto,
                                    codigo_empresa, amostra, data_criacao)
select 1010000 + n, 'EXP' || lpad(n::text, 4, '0'), 101, 1004, 1, 'N', current_date::timestamp
  from generate_series(21, 40) as n;
