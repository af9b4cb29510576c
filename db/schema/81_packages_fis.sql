-- Package PKG_INCONSISTENCIA_CONTABIL: inconsistencies of an online
-- accounting posting.  A posting that fails stages its inconsistencies with
-- registra() and raises an error carrying the marker CTB_ONLINE
-- (erro_ctb_online); the error screen then calls grava_inconsistencia() to
-- publish them for the review and zera_inconsistencia() afterwards.

create function pkg_inconsistencia_contabil.registra(p_codigo_empresa double precision, p_data timestamp,
                                                     p_chave varchar, p_especie varchar,
                                                     p_documento varchar, p_descricao_erro varchar)
  returns void
  language sql volatile
as $$
  insert into talvo_fis.inconsistencia_contabil_pendente
         (codigo_empresa, data, chave, especie, documento, descricao_erro)
  values (p_codigo_empresa, p_data, p_chave, p_especie, p_documento, p_descricao_erro);
$$;

create function pkg_inconsistencia_contabil.erro_ctb_online(p_mensagem text) returns void
  language plpgsql volatile
as $$
begin
  raise exception 'CTB_ONLINE: %', coalesce(p_mensagem, 'Inconsistência na contabilização');
end
$$;

create function pkg_inconsistencia_contabil.grava_inconsistencia() returns void
  language sql volatile
as $$
  insert into talvo_fis.inconsistencia_contabilizacao
         (codigo_empresa, data, chave, especie, documento, descricao_erro)
  select codigo_empresa, data, chave, especie, documento, descricao_erro
    from talvo_fis.inconsistencia_contabil_pendente
   where sessao = pg_backend_pid();
  delete from talvo_fis.inconsistencia_contabil_pendente where sessao = pg_backend_pid();
$$;

create function pkg_inconsistencia_contabil.zera_inconsistencia() returns void
  language sql volatile
as $$
  delete from talvo_fis.inconsistencia_contabil_pendente where sessao = pg_backend_pid();
$$;
