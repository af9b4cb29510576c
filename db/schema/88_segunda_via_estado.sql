-- The second copy of a box whose first label failed, as a state of its lot
-- entry (talvo_pcp.lote_entrada.segunda_via):
--   0 offered    the label may be printed again
--   2 printing   claimed by a reprint run, which prints with no transaction
--                open and then marks it
--   1 printed    the copy reached the printer and was recorded
--   3 uncertain  the printer may or may not have printed it (bytes left and
--                then an error, or the mark failed); never printed again on
--                its own, a supervisor releases (0) or confirms (1) it
-- A claim left at 2 by a run that ended in between is uncertain too.
comment on column talvo_pcp.lote_entrada.segunda_via is
  '0 offered, 2 printing (claimed), 1 printed, 3 uncertain (supervisor releases or confirms)';

-- The kept label request goes with its lot entry: deleted with it, and
-- dropped when the entry is cancelled.
delete from talvo_pcp.pedido_etiqueta_caixa p
 where not exists (select 1 from talvo_pcp.lote_entrada le where le.id_lote_entrada = p.id_lote_entrada);
alter table talvo_pcp.pedido_etiqueta_caixa
  add constraint pedido_etiqueta_caixa_lote_entrada_fk foreign key (id_lote_entrada)
      references talvo_pcp.lote_entrada (id_lote_entrada) on delete cascade;

create function talvo_pcp.trg_lote_entrada_cancelado() returns trigger
  language plpgsql
as $$
begin
  delete from talvo_pcp.pedido_etiqueta_caixa where id_lote_entrada = new.id_lote_entrada;
  return new;
end
$$;

create trigger lote_entrada_cancelado
  after update of cancelado on talvo_pcp.lote_entrada
  for each row when (coalesce(new.cancelado, 0) <> 0 and coalesce(old.cancelado, 0) = 0)
  execute function talvo_pcp.trg_lote_entrada_cancelado();

-- 4: second-copy states, kept label request bound to its lot entry.
create or replace function talvo.versao_esquema() returns integer
  language sql immutable
as $$ select 4 $$;
