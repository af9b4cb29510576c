-- History of one line for the plan test and the benchmarks, never for the
-- demo: the boxes of past production days on the Torfresma line 102, each a
-- pre-label, a lot entry and a production log row. The number of boxes is
-- the session setting talvo.history_rows; keys run from 500,000,001 up and
-- creation dates are spread over the year before today, so today's rows stay
-- those of the plant. As in a plant, the history came first: the log rows
-- and lot entries recorded from now on take keys after it. Needs the demo
-- plant.

insert into talvo_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, sequencial_produto, codigo_empresa,
                                    id_tabela_pcp, amostra, peso_liquido, pecas, data_criacao)
select 500000000 + n, 102, 1001 + n % 2, 1, 500000 + n / 1000, 'N', 12.345, 5,
       localtimestamp(0) - interval '1 day' - (n * 365.0 / h.linhas) * interval '1 day'
  from (select current_setting('talvo.history_rows')::int linhas) h, generate_series(1, h.linhas) n;

insert into talvo_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso,
                                    tipo_movimento, especie_movimento, quantidade, tipo_embalagem, tara_total,
                                    producao, codigo_almoxarifado, id_tabela_pcp, id_item_tabela_pcp,
                                    id_linha_producao, nome_terminal, origem, data_etiqueta, data_criacao)
select id_pre_etiqueta, id_pre_etiqueta::text, data_criacao, sequencial_produto, peso_liquido,
       1, 'E', pecas, 1, 0.5, 1, 10, id_tabela_pcp, id_tabela_pcp * 10 + 1, 102, 'ESTACAO-HISTORICO', 'P',
       data_criacao, data_criacao
  from talvo_pcp.pre_etiqueta
 where id_pre_etiqueta > 500000000 and id_pre_etiqueta < 600000000;

insert into talvo_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta,
                                           id_lote_entrada, data_producao, data_criacao, string_plc,
                                           mensagem_erro, id_tabela_pcp)
select id_pre_etiqueta, 102, id_pre_etiqueta, id_pre_etiqueta, data_criacao, data_criacao,
       '000000101' || lpad(id_pre_etiqueta::text, 10, '0') || 'R1005%12345g', 'Gerado Lote Entrada', id_tabela_pcp
  from talvo_pcp.pre_etiqueta
 where id_pre_etiqueta > 500000000 and id_pre_etiqueta < 600000000;

select setval('talvo_pcp.sq_producao_automatica', max(id_producao_automatica)::bigint) from talvo_pcp.producao_automatica;
select setval('talvo_pcp.sq_lote_entrada', max(id_lote_entrada)::bigint) from talvo_pcp.lote_entrada;

analyze talvo_pcp.pre_etiqueta;
analyze talvo_pcp.lote_entrada;
analyze talvo_pcp.producao_automatica;
