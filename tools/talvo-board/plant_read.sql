-- The whole plant in one read, as the board's JSON document.
-- $1: seconds without news after which a running station is silent;
-- $2: refusals in the last 15 minutes from which a line needs a person.
-- Every per-line part reads the log through its (line, creation time) index,
-- over the current production day only, however long the history.
with agora as (
  select localtimestamp(0) agora
), linhas as (
  -- The production day of a line starts at its company's start-of-day hour,
  -- as the station dates its boxes.
  select l.id_linha_producao, l.descricao,
         case when current_date + coalesce(p.hora_inicio_dia::time, time '00:00') > a.agora
              then current_date - 1 + coalesce(p.hora_inicio_dia::time, time '00:00')
              else current_date + coalesce(p.hora_inicio_dia::time, time '00:00') end inicio_dia,
         a.agora
    from talvo_pcp.linha_producao l
    cross join agora a
    left join lateral (select min(t.hora_inicio_dia) hora_inicio_dia
                         from talvo_pcp.parametros t
                        where t.codigo_empresa = l.codigo_empresa) p on true
   where l.ativa = 1 and l.utiliza_esteira_automatizada = 1
), dia as (
  select li.*, c.*, u.*
    from linhas li
    cross join lateral (
      -- The day's rows of the line are read once, counted by outcome.
      select coalesce(sum(r.n) filter (where r.codigo = 'RECORDED'), 0) gravadas,
             coalesce(sum(r.n) filter (where r.codigo <> 'RECORDED'), 0) recusadas,
             coalesce(sum(r.n15) filter (where r.codigo = 'RECORDED'), 0) gravadas_15min,
             coalesce(sum(r.n15) filter (where r.codigo <> 'RECORDED'), 0) recusadas_15min,
             max(r.ultima) ultima_caixa,
             coalesce(json_agg(json_build_object('code', r.codigo, 'count', r.n) order by r.n desc, r.codigo)
                        filter (where r.codigo <> 'RECORDED'), '[]') recusas_por_codigo
        from (select case when pa.mensagem_erro = 'Gerado Lote Entrada' then 'RECORDED'
                          else coalesce(substring(pa.mensagem_erro from '^(ERROR_[0-9]{4})'), 'OTHER') end codigo,
                     count(*) n,
                     count(*) filter (where pa.data_criacao >= li.agora - interval '15 minutes') n15,
                     max(pa.data_criacao) ultima
                from talvo_pcp.producao_automatica pa
               where pa.id_linha_producao = li.id_linha_producao
                 and pa.data_criacao >= li.inicio_dia
               group by 1) r) c
    left join lateral (
      -- The line's latest box as it came and what became of it.
      select pa.string_plc texto_ultima, pa.mensagem_erro mensagem_ultima
        from talvo_pcp.producao_automatica pa
       where pa.id_linha_producao = li.id_linha_producao
         and pa.data_criacao >= li.inicio_dia
       order by pa.data_criacao desc, pa.id_producao_automatica desc
       limit 1) u on true
), estacoes as (
  select e.*, extract(epoch from (select agora from agora) - e.atualizado_em)::bigint segundos_sem_noticias
    from talvo_pcp.estado_estacao e
), por_linha as (
  select d.*,
         rp.reimpressao_oferecida, rp.reimpressao_incerta,
         (select json_build_object('recorded', json_agg(coalesce(m.gravadas, 0) order by s.minuto),
                                   'refused', json_agg(coalesce(m.recusadas, 0) order by s.minuto))
            from generate_series(date_trunc('minute', d.agora) - interval '59 minutes',
                                 date_trunc('minute', d.agora), interval '1 minute') s(minuto)
            left join (select date_trunc('minute', pa.data_criacao) minuto,
                              count(*) filter (where pa.mensagem_erro = 'Gerado Lote Entrada') gravadas,
                              count(*) filter (where pa.mensagem_erro is distinct from 'Gerado Lote Entrada') recusadas
                         from talvo_pcp.producao_automatica pa
                        where pa.id_linha_producao = d.id_linha_producao
                          and pa.data_criacao >= date_trunc('minute', d.agora) - interval '59 minutes'
                        group by 1) m on m.minuto = s.minuto) ultima_hora,
         (select coalesce(json_agg(json_build_object(
                     'name', e.estacao,
                     'state', case when e.estado = 'rodando' then 'running' else 'stopped' end,
                     'database_outage', e.banco_em_falha = 1,
                     'printer_failing', e.impressora_em_falha = 1,
                     'conveyor_connected', case e.esteira_conectada when 1 then true when 0 then false end,
                     'last_box_at', e.ultima_caixa,
                     'last_error', e.ultimo_erro,
                     'updated_at', e.atualizado_em,
                     'seconds_without_news', e.segundos_sem_noticias,
                     'silent', e.estado = 'rodando' and e.segundos_sem_noticias >= $1)
                   order by e.estacao), '[]')
            from estacoes e
           where e.id_linha_producao = d.id_linha_producao) estacoes
    from dia d
    cross join lateral (
      -- The day's failed labels: offered for reprint, or being printed again
      -- or left uncertain for a supervisor, as the station's grid shows them.
      select count(distinct le.id_lote_entrada) filter (where coalesce(le.segunda_via, 0) = 0) reimpressao_oferecida,
             count(distinct le.id_lote_entrada) filter (where le.segunda_via in (2, 3)) reimpressao_incerta
        from talvo_pcp.producao_automatica pa
        join talvo_pcp.lote_entrada le on le.id_lote_entrada = pa.id_lote_entrada
       where pa.id_linha_producao = d.id_linha_producao
         and pa.data_criacao >= d.inicio_dia
         and pa.mensagem_erro like 'ERROR_9992%'
         and coalesce(le.cancelado, 0) = 0) rp
), avaliadas as (
  select p.*,
         array_remove(array[
           case when exists (select 1 from json_array_elements(p.estacoes) x where (x->>'silent')::boolean) then 'silent' end,
           case when exists (select 1 from json_array_elements(p.estacoes) x
                              where x->>'state' = 'stopped' and p.ultima_caixa >= p.agora - interval '1 hour') then 'stopped_in_shift' end,
           case when exists (select 1 from json_array_elements(p.estacoes) x
                              where x->>'state' = 'running' and (x->>'database_outage')::boolean) then 'database_outage' end,
           case when exists (select 1 from json_array_elements(p.estacoes) x
                              where x->>'state' = 'running' and (x->>'printer_failing')::boolean) then 'printer_failing' end,
           case when p.recusadas_15min >= $2 then 'refusals' end], null) motivos
    from por_linha p
)
select json_build_object(
         'generated_at', (select agora from agora),
         'lines', coalesce(json_agg(json_build_object(
           'line', a.id_linha_producao,
           'name', a.descricao,
           'day_start', a.inicio_dia,
           'needs_person', cardinality(a.motivos) > 0,
           'reasons', to_json(a.motivos),
           'recorded', a.gravadas,
           'refused', a.recusadas,
           'refused_by_code', a.recusas_por_codigo,
           'recorded_last_15_min', a.gravadas_15min,
           'refused_last_15_min', a.recusadas_15min,
           'pace_per_hour', a.gravadas_15min * 4,
           'last_box_at', a.ultima_caixa,
           'last_box_text', a.texto_ultima,
           'last_box_message', a.mensagem_ultima,
           'reprint_offered', a.reimpressao_oferecida,
           'reprint_uncertain', a.reimpressao_incerta,
           'stations', a.estacoes,
           'last_hour', a.ultima_hora)
         order by cardinality(a.motivos) > 0 desc, a.descricao, a.id_linha_producao), '[]'))::text
  from avaliadas a
