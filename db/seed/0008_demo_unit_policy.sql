-- The demo unit's account policy: the first password, the administrator's, has at least 8 characters.
-- No lock after wrong passwords: the demo unit may have one administrator only, who could not be unlocked.
INSERT INTO kveth.usercfg (ma_dv2, so_lanmk, thoi_gianmk, mk_lc, mk_len, mk_uc, mk_sc, mk_dg, apptimeout)
VALUES ('DEMO', 0, 0, false, 8, false, false, false, 0)
ON CONFLICT (ma_dv2) DO NOTHING;
