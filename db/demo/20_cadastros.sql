-- Demo plant: companies, configuration, materials, products, packaging,
-- slaughter destinations and label layouts.

insert into talvo.config_talvo (id_config_talvo, utiliza_rendimento) values (1, 0);

insert into talvo_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cnpj, sif, logotipo) values
  (1, 'Frigorífico Demonstração Ltda', 'Frigo Demo', '00.000.000/0001-91', 1234, null),
  (2, 'Frigorífico Demonstração Filial Sul', 'Frigo Demo Sul', '00.000.000/0002-72', 5678, null);

insert into talvo_pec.parametros (codigo_empresa, habilitado_ue) values (1, 1), (2, 0);

insert into talvo_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, descricao) values
  (10, 1, 'Câmara de produtos acabados'),
  (20, 2, 'Câmara filial');

insert into talvo_mat.parametro_materiais (codigo_empresa, dias_futuros_estoque) values (1, 5), (2, 5);

insert into talvo_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, codigo_especie) values
  (1, 'Produção', 'PRD'),
  (2, 'Reprocessamento', 'REP'),
  (3, 'Reclassificação', 'RCL');

-- Label layouts ---------------------------------------------------------------

-- 1: box label of the new kind (statement + ZPL per resolution).
insert into talvo_ven.layout_exp (id_layout_exp, descricao, prefixo, extensao, tipo, id_idioma, ativo,
                                  novo_layout, sql, layout_etiqueta, layout_etiqueta_300dpi,
                                  layout_etiqueta_600dpi)
values (1, 'Etiqueta de caixa ZPL', 'CX', 'zpl', 'ZPL', 1, 1, 1,
'select p.codigo_produto,
       p.descricao,
       e.razao_social empresa,
       e.sif,
       to_char(:PESO_LIQUIDO::numeric, ''FM999990.000'') peso_liquido,
       to_char(:PESO_BRUTO::numeric, ''FM999990.000'') peso_bruto,
       to_char(:DATA_PRODUCAO, ''DD/MM/YYYY'') data_producao,
       to_char(:DATA_VALIDADE, ''DD/MM/YYYY'') data_validade,
       :NUMERO_CAIXA numero_caixa,
       lpad(p.codigo_produto, 6, ''0'') || :NUMERO_CAIXA codigo_barras,
       case when :SEGUNDA_VIA = 1 then ''2ª VIA'' else '''' end via
  from talvo_ven.produto p, talvo_fis.empresa e
 where p.codigo_produto = :CODIGO_PRODUTO
   and e.codigo_empresa = :CODIGO_EMPRESA',
'^XA^CI28^PW812^LL609
^FO30,20^A0N,28,28^FD<<EMPRESA>> - SIF <<SIF>>^FS
^FO30,70^A0N,40,40^FD<<CODIGO_PRODUTO>> <<DESCRICAO>>^FS
^FO30,130^A0N,30,30^FDPeso liquido: <<PESO_LIQUIDO>> kg^FS
^FO30,170^A0N,30,30^FDPeso bruto: <<PESO_BRUTO>> kg^FS
^FO30,210^A0N,30,30^FDProducao: <<DATA_PRODUCAO>>  Validade: <<DATA_VALIDADE>>^FS
^FO30,260^A0N,30,30^FDCaixa: <<NUMERO_CAIXA>>^FS
^FO600,260^A0N,30,30^FD<<VIA>>^FS
^FO30,310^BY2^BCN,100,Y,N,N^FD<<CODIGO_BARRAS>>^FS
^XZ',
'^XA^CI28^PW1218^LL914
^FO45,30^A0N,42,42^FD<<EMPRESA>> - SIF <<SIF>>^FS
^FO45,105^A0N,60,60^FD<<CODIGO_PRODUTO>> <<DESCRICAO>>^FS
^FO45,195^A0N,45,45^FDPeso liquido: <<PESO_LIQUIDO>> kg^FS
^FO45,255^A0N,45,45^FDPeso bruto: <<PESO_BRUTO>> kg^FS
^FO45,315^A0N,45,45^FDProducao: <<DATA_PRODUCAO>>  Validade: <<DATA_VALIDADE>>^FS
^FO45,390^A0N,45,45^FDCaixa: <<NUMERO_CAIXA>>^FS
^FO900,390^A0N,45,45^FD<<VIA>>^FS
^FO45,465^BY3^BCN,150,Y,N,N^FD<<CODIGO_BARRAS>>^FS
^XZ',
'^XA^CI28^PW2436^LL1827
^FO90,60^A0N,84,84^FD<<EMPRESA>> - SIF <<SIF>>^FS
^FO90,210^A0N,120,120^FD<<CODIGO_PRODUTO>> <<DESCRICAO>>^FS
^FO90,390^A0N,90,90^FDPeso liquido: <<PESO_LIQUIDO>> kg^FS
^FO90,510^A0N,90,90^FDPeso bruto: <<PESO_BRUTO>> kg^FS
^FO90,630^A0N,90,90^FDProducao: <<DATA_PRODUCAO>>  Validade: <<DATA_VALIDADE>>^FS
^FO90,780^A0N,90,90^FDCaixa: <<NUMERO_CAIXA>>^FS
^FO1800,780^A0N,90,90^FD<<VIA>>^FS
^FO90,930^BY6^BCN,300,Y,N,N^FD<<CODIGO_BARRAS>>^FS
^XZ');

-- 2: error label of the new kind; the box number is the production log key.
insert into talvo_ven.layout_exp (id_layout_exp, descricao, prefixo, extensao, tipo, id_idioma, ativo,
                                  novo_layout, sql, layout_etiqueta, layout_etiqueta_300dpi,
                                  layout_etiqueta_600dpi)
values (2, 'Etiqueta de erro ZPL', 'ER', 'zpl', 'ZPL', 1, 1, 1,
'select pa.id_producao_automatica,
       pa.mensagem_erro,
       to_char(pa.data_criacao, ''DD/MM/YYYY HH24:MI:SS'') data_criacao,
       pa.string_plc,
       (select e.razao_social from talvo_fis.empresa e where e.codigo_empresa = :CODIGO_EMPRESA) empresa
  from talvo_pcp.producao_automatica pa
 where pa.id_producao_automatica = to_number(:NUMERO_CAIXA)',
'^XA^CI28^PW812^LL406
^FO30,20^A0N,40,40^FDCAIXA RECUSADA^FS
^FO30,80^A0N,26,26^FB750,4,0,L^FD<<MENSAGEM_ERRO>>^FS
^FO30,220^A0N,26,26^FDRegistro <<ID_PRODUCAO_AUTOMATICA>> em <<DATA_CRIACAO>>^FS
^FO30,260^A0N,22,22^FD<<STRING_PLC>>^FS
^FO30,300^A0N,22,22^FD<<EMPRESA>>^FS
^XZ',
'^XA^CI28^PW1218^LL609
^FO45,30^A0N,60,60^FDCAIXA RECUSADA^FS
^FO45,120^A0N,39,39^FB1125,4,0,L^FD<<MENSAGEM_ERRO>>^FS
^FO45,330^A0N,39,39^FDRegistro <<ID_PRODUCAO_AUTOMATICA>> em <<DATA_CRIACAO>>^FS
^FO45,390^A0N,33,33^FD<<STRING_PLC>>^FS
^FO45,450^A0N,33,33^FD<<EMPRESA>>^FS
^XZ',
'^XA^CI28^PW2436^LL1218
^FO90,60^A0N,120,120^FDCAIXA RECUSADA^FS
^FO90,240^A0N,78,78^FB2250,4,0,L^FD<<MENSAGEM_ERRO>>^FS
^FO90,660^A0N,78,78^FDRegistro <<ID_PRODUCAO_AUTOMATICA>> em <<DATA_CRIACAO>>^FS
^FO90,780^A0N,66,66^FD<<STRING_PLC>>^FS
^FO90,900^A0N,66,66^FD<<EMPRESA>>^FS
^XZ');

-- 3: field-by-field layout.  Its statement names its columns unquoted, as the
-- plant's stored layouts do; the fields refer to them in upper case.  The print
-- file is Windows-1252 text, hence ^CI27.
insert into talvo_ven.layout_exp (id_layout_exp, descricao, prefixo, extensao, tipo, id_idioma, ativo,
                                  novo_layout, sql)
values (3, 'Etiqueta de caixa campo a campo', 'CC', 'txt', 'ZPL', 1, 1, 0,
'select p.codigo_produto,
       p.descricao,
       l.peso,
       l.data_producao,
       l.numero_caixa
  from talvo_pcp.lote_entrada l, talvo_ven.produto p
 where p.sequencial_produto = l.sequencial_produto
   and l.numero_caixa = :NUMERO_CAIXA');

insert into talvo_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo, descricao) values
  (31, 3, 1, 0, 'Início'),
  (32, 3, 2, 1, 'Produto'),
  (33, 3, 3, 0, 'Peso'),
  (34, 3, 4, 0, 'Data de produção'),
  (35, 3, 5, 0, 'Código de barras'),
  (36, 3, 6, 0, 'Fim');

insert into talvo_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, tipo, formato,
                                        tamanho, conteudo, nome, elimina_espaco_vazio) values
  (311, 31, 1, 'C', null, null, '^XA^CI27', 'inicio', 0),
  (321, 32, 1, 'C', null, 22, '^FO30,30^A0N,30,30^FD', 'comando', 1),
  (322, 32, 2, 'V', null, 40, 'DESCRICAO', 'descricao', 0),
  (323, 32, 3, 'C', null, 3, '^FS', 'fim', 1),
  (331, 33, 1, 'C', null, null, '^FO30,80^A0N,30,30^FDPeso: ', 'comando', 0),
  (332, 33, 2, 'V', '99990D000', null, 'PESO', 'peso', 1),
  (333, 33, 3, 'C', null, null, ' kg^FS', 'fim', 0),
  (341, 34, 1, 'C', null, null, '^FO30,130^A0N,30,30^FDProducao: ', 'comando', 0),
  (342, 34, 2, 'V', 'DD/MM/YYYY', null, 'DATA_PRODUCAO', 'data', 1),
  (343, 34, 3, 'C', null, null, '^FS', 'fim', 0),
  (351, 35, 1, 'C', null, null, '^FO30,180^BY2^BCN,80,Y,N,N^FD', 'comando', 0),
  (352, 35, 2, 'V', null, null, 'NUMERO_CAIXA', 'caixa', 1),
  (353, 35, 3, 'C', null, null, '^FS', 'fim', 0),
  (361, 36, 1, 'C', null, null, '^XZ', 'fim', 0);

-- Materials, product lines, packaging and products ------------------------------

insert into talvo_mat.material (codigo_material, descricao, codigo_almoxarifado, id_layout_exp) values
  (501, 'Cortes bovinos resfriados', 10, 1),
  (502, 'Cortes bovinos congelados', 10, 1);

insert into talvo_ven.linha (sequencial_linha, descricao, origem) values (1, 'Bovinos', 'E');

insert into talvo_ven.embalagem (id_embalagem, descricao, peso, utiliza_embalagem_plastica,
                                 peso_embalagem_plastica) values
  (1, 'Caixa de papelão 60x40', 0.5, 0, 0),
  (2, 'Caixa de papelão com saco plástico', 0.5, 1, 0.02);

insert into talvo_pcp.familia (id_familia, descricao) values (1, 'Dianteiro e traseiro bovino');
insert into talvo_pcp.grupo (id_grupo, descricao, id_familia) values (1, 'Cortes nobres', 1), (2, 'Cortes de costela', 1);

insert into talvo_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_barra, codigo_material,
                               sequencial_linha, id_grupo, id_embalagem, codigo_almoxarifado,
                               codigo_unidade_medida, permite_peso_padrao, tipo_peso_padrao,
                               variacao_peso_padrao_minimo, variacao_peso_padrao_maximo,
                               quantidade_embalagem, embalagem_individual, embalagem_coletiva,
                               especie_volume, peso_liquido, peso_bruto, tara_producao,
                               tipo_classificacao, utiliza_gancheira, tara_gancheira, tara_carretilha,
                               dias_validade, calcula_validade_sobre, exige_etiqueta_interna, ativo) values
  (1001, '101', 'PICANHA BOVINA RESFRIADA', '7890000001011', 501, 1, 1, 1, 10, 'KG', 0, null, null, null,
   0, 0, 0, 'CAIXA', 10, 10.6, 0, 'COR', 0, 0, 0, 30, 'E', 0, 1),
  (1002, '102', 'CONTRA-FILE BOVINO RESFRIADO', '7890000001028', 501, 1, 1, 2, 10, 'KG', 0, null, null, null,
   0, 0, 0, 'CAIXA', 18, 18.6, 0, 'COR', 0, 0, 0, 30, 'E', 0, 1),
  (1003, '103', 'COSTELA BOVINA CONGELADA', '7890000001035', 502, 1, 2, 1, 10, 'KG', 1, 'V', 0.3, 0.5,
   0, 0, 0, 'CAIXA', 20, 20.6, 0, 'COR', 0, 0, 0, 365, 'E', 0, 1),
  (1004, '104', 'FRALDINHA BOVINA EXPORTACAO', '7890000001042', 501, 1, 1, 1, 10, 'KG', 0, null, null, null,
   0, 0, 0, 'CAIXA', 12, 12.6, 0, 'COR', 0, 0, 0, 60, 'E', 0, 1);

insert into talvo_ven.produto_pcp (sequencial_produto, id_idioma, descricao) values
  (1001, 1, 'PICANHA BOVINA RESFRIADA'), (1002, 1, 'CONTRA-FILE BOVINO RESFRIADO'),
  (1003, 1, 'COSTELA BOVINA CONGELADA'), (1004, 1, 'FRALDINHA BOVINA EXPORTACAO'),
  (1004, 3, 'BEEF FLANK STEAK');

-- Slaughter destinations --------------------------------------------------------

insert into talvo_pec.destino_abate (id_destino_abate, descricao, sigla, mercado_interno, tipo_destino,
                                     modelo_rastreabilidade, utiliza_controle_peca, data_producao_data_abate,
                                     exige_etiqueta_interna, utiliza_separacao_lote, qtde_maxima_kg_lote,
                                     formatacao_lote, tempo_parada_lote, coleta_primeira_caixa_lote,
                                     coleta_aleatoria_caixa_lote, qtde_caixa_coleta_lote,
                                     coleta_ultima_caixa_lote, utiliza_coleta_lote, controle_lote_por_op,
                                     programado_op) values
  (1, 'Mercado interno', 'MI', 1, 'D', 'N', 0, 0, 0, 0, null, null, null, 0, 0, 0, 0, 0, 0, 0),
  -- lot separation of 120 kg with sampling of the first, the last and two random boxes
  (2, 'Exportação União Europeia', 'UE', 0, 'E', 'S', 0, 0, 0, 1, 120, '<DD><MM><AA>-<PRODUTO>-<SEQ>', 1,
   1, 1, 2, 1, 1, 0, 0);

insert into talvo_ven.ordem_venda (id_ordem_venda, codigo_empresa, codigo_cliente, id_destino_abate,
                                   data_emissao, situacao) values
  (7001, 1, 9001, 2, current_date, 'A');
