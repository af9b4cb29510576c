-- Rights of the application role on everything the library touches.
do $$
declare
  s text;
begin
  foreach s in array array['talvo', 'talvo_fis', 'talvo_ven', 'talvo_pec', 'talvo_pcp', 'talvo_mat',
                           'pkg_talvo', 'pkg_erro', 'pkg_inconsistencia_contabil', 'pkg_layout_exp',
                           'pkg_lote_entrada', 'pkg_lote_separacao', 'pkg_linha_producao',
                           'pkg_historico_horas_tabela_pcp', 'pkg_conta_corrente_lote',
                           'pkg_parametro_balanca_item']
  loop
    execute format('grant usage on schema %I to talvo_user', s);
    execute format('grant select, insert, update, delete on all tables in schema %I to talvo_user', s);
    execute format('grant usage, select, update on all sequences in schema %I to talvo_user', s);
    execute format('grant execute on all functions in schema %I to talvo_user', s);
  end loop;
end
$$;

-- The password hashes stay with the owner; roles check them through
-- talvo.confere_senha_papel / talvo.ativar_papel_aplicacao.  Functions are
-- executable by every role unless revoked, and a login that may call the check
-- may guess passwords with it: only the station logins the administrator
-- names get it (grant execute on both functions to the login, see README).
revoke all on talvo.papel_aplicacao from talvo_user;
revoke execute on function talvo.confere_senha_papel(text, text) from public;
revoke execute on function talvo.ativar_papel_aplicacao(text) from public;
grant usage on schema talvo to public;

grant select on public.dual to public;
grant usage on schema oracle to talvo_user;
