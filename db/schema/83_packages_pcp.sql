-- Production-schema packages: order state and shift visibility, separation
-- lot label text, stock account of lots, lot entry cancellation and the
-- store of a scale's serial port.

-- State of a production order under production control:
-- 'Encerrada' closed, 'Iniciada' running, 'Pausada' stopped, 'Não Iniciada'
-- never started.
create function pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(p_id_tabela_pcp double precision)
  returns varchar
  language plpgsql stable
as $$
begin
  return (
    select case
             when t.situacao = 'C' or t.data_encerramento is not null then 'Encerrada'
             when h.id_historico_horas_tabela_pcp is null then 'Não Iniciada'
             when h.data_fim is null and coalesce(h.situacao, 'A') in ('A', 'S') then 'Iniciada'
             else 'Pausada'
           end
      from talvo_pcp.tabela_pcp t
      left join lateral (select x.*
                           from talvo_pcp.historico_horas_tabela_pcp x
                          where x.id_tabela_pcp = t.id_tabela_pcp
                          order by x.data_inicio desc nulls last, x.id_historico_horas_tabela_pcp desc
                          limit 1) h on true
     where t.id_tabela_pcp = p_id_tabela_pcp::numeric
  );
end
$$;

-- Situation code of the order's latest history entry, 'N' when it has none.
create function pkg_historico_horas_tabela_pcp.situacao_historico(p_id_tabela_pcp double precision)
  returns varchar
  language plpgsql stable
as $$
begin
  return (
    select coalesce((select x.situacao
                       from talvo_pcp.historico_horas_tabela_pcp x
                      where x.id_tabela_pcp = p_id_tabela_pcp::numeric
                      order by x.data_inicio desc nulls last, x.id_historico_horas_tabela_pcp desc
                      limit 1), 'N')
  );
end
$$;

-- Whether an order may be shown now on a line: null when the order has no
-- shift (callers read null as visible), 1 inside the shift's hours, 0 outside.
-- p_tipo names the caller's view ('I' production entry); every view follows
-- the same rule.
create function pkg_linha_producao.visualizaopturno(p_id_tabela_pcp double precision,
                                                    p_id_linha_producao double precision,
                                                    p_tipo varchar)
  returns numeric
  language plpgsql stable
as $$
begin
  return (
    select case
             when tu.id_turno is null then null
             when tu.hora_inicio <= tu.hora_fim then
               case when to_char(sysdate(), 'HH24:MI') >= tu.hora_inicio
                     and to_char(sysdate(), 'HH24:MI') < tu.hora_fim then 1 else 0 end
             else
               case when to_char(sysdate(), 'HH24:MI') >= tu.hora_inicio
                      or to_char(sysdate(), 'HH24:MI') < tu.hora_fim then 1 else 0 end
           end
      from talvo_pcp.tabela_pcp t
      left join talvo_pcp.turno tu on tu.id_turno = t.id_turno
     where t.id_tabela_pcp = p_id_tabela_pcp::numeric
  );
end
$$;

-- Printed text of a separation lot.  The destination's format may hold the
-- tags <AAAA>, <AA>, <MM>, <DD>, <PRODUTO> and <SEQ> (sequence, three digits);
-- without a format: DDMMAA-product-sequence.
create function pkg_lote_separacao.etiqueta_lote(p_data_lote timestamp, p_codigo_produto text,
                                                 p_sequencia_lote double precision, p_formatacao_lote text)
  returns varchar
  language plpgsql stable
as $$
declare
  seq text := lpad(coalesce(p_sequencia_lote, 0)::bigint::text, 3, '0');
  txt text;
begin
  if coalesce(btrim(p_formatacao_lote), '') = '' then
    return to_char(p_data_lote, 'DDMMYY') || '-' || coalesce(p_codigo_produto, '') || '-' || seq;
  end if;
  txt := p_formatacao_lote;
  txt := replace(txt, '<AAAA>', to_char(p_data_lote, 'YYYY'));
  txt := replace(txt, '<AA>', to_char(p_data_lote, 'YY'));
  txt := replace(txt, '<MM>', to_char(p_data_lote, 'MM'));
  txt := replace(txt, '<DD>', to_char(p_data_lote, 'DD'));
  txt := replace(txt, '<PRODUTO>', coalesce(p_codigo_produto, ''));
  txt := replace(txt, '<SEQ>', seq);
  return txt;
end
$$;

-- Adds one movement to the stock account of lots.
create function pkg_conta_corrente_lote.incluir(p_id_lote_entrada double precision,
                                                p_id_documento double precision,
                                                p_id_item_documento double precision,
                                                p_id_tabela_pcp double precision,
                                                p_id_item_tabela_pcp double precision,
                                                p_id_pallet double precision,
                                                p_sequencial_produto double precision,
                                                p_codigo_almoxarifado double precision,
                                                p_numero_caixa varchar,
                                                p_data_movimento timestamp,
                                                p_peso double precision,
                                                p_id_lote_origem double precision,
                                                p_tipo_movimento double precision,
                                                p_especie_movimento varchar,
                                                p_observacao varchar,
                                                p_entrada_saida varchar,
                                                p_quantidade double precision)
  returns numeric
  language sql volatile
as $$
  insert into talvo_pcp.conta_corrente_lote
         (id_lote_entrada, id_documento, id_item_documento, id_tabela_pcp, id_item_tabela_pcp,
          id_pallet, sequencial_produto, codigo_almoxarifado, numero_caixa, data_movimento,
          peso, id_lote_origem, tipo_movimento, especie_movimento, observacao, entrada_saida,
          quantidade)
  values (p_id_lote_entrada, p_id_documento, p_id_item_documento, p_id_tabela_pcp,
          p_id_item_tabela_pcp, p_id_pallet, p_sequencial_produto, p_codigo_almoxarifado,
          p_numero_caixa, p_data_movimento, p_peso, p_id_lote_origem, p_tipo_movimento,
          p_especie_movimento, p_observacao, p_entrada_saida, p_quantidade)
  returning id_conta_corrente_lote;
$$;

-- PKG_LOTE_ENTRADA variables: v_cancelando_impressao (1 while a lot entry is
-- deleted because its label was not printed) and v_motivo_nao_impressao.
-- Callers may set them with set_config('pkg_lote_entrada.<name>', ...) or
-- with the functions below.
create function pkg_lote_entrada.set_cancelando_impressao(p_valor double precision) returns void
  language sql volatile
  as $$ select set_config('pkg_lote_entrada.v_cancelando_impressao', coalesce(p_valor, 0)::numeric::text, false); $$;

create function pkg_lote_entrada.set_motivo_nao_impressao(p_motivo varchar) returns void
  language sql volatile
  as $$ select set_config('pkg_lote_entrada.v_motivo_nao_impressao', coalesce(p_motivo, ''), false); $$;

create function pkg_lote_entrada.v_cancelando_impressao() returns numeric
  language sql stable
  as $$ select coalesce(nullif(current_setting('pkg_lote_entrada.v_cancelando_impressao', true), '')::numeric, 0) $$;

create function pkg_lote_entrada.v_motivo_nao_impressao() returns varchar
  language sql stable
  as $$ select nullif(current_setting('pkg_lote_entrada.v_motivo_nao_impressao', true), '') $$;

-- A lot entry deleted while v_cancelando_impressao is 1 leaves a record of
-- the box and the reason its label was not printed.
create function pkg_lote_entrada.trg_lote_entrada_excluido() returns trigger
  language plpgsql
as $$
begin
  if pkg_lote_entrada.v_cancelando_impressao() = 1 then
    insert into talvo_pcp.lote_entrada_nao_impresso (id_lote_entrada, numero_caixa, motivo)
    values (old.id_lote_entrada, old.numero_caixa, pkg_lote_entrada.v_motivo_nao_impressao());
  end if;
  return old;
end
$$;

create trigger lote_entrada_excluido
  after delete on talvo_pcp.lote_entrada
  for each row execute function pkg_lote_entrada.trg_lote_entrada_excluido();

-- Stores the serial port on which a station's scale answered.
create function pkg_parametro_balanca_item.setar_porta_serial_balanca(p_id_parametro_balanca_item double precision,
                                                                      p_porta varchar)
  returns void
  language sql volatile
as $$
  update talvo_pcp.parametro_balanca_item
     set porta = p_porta
   where id_parametro_balanca_item = p_id_parametro_balanca_item::numeric;
$$;
