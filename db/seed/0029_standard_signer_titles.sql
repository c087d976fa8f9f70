-- The signers' titles the approval notices print while a unit has not set its own (ours, as the Ministry's
-- notices of approval word them). Every unit's existing year gets those it lacks; what a unit set stays.
INSERT INTO kveth.sysvar_chuan (varname, vartype, varvalue) VALUES
    ('M_TTDV', 'S', 'THỦ TRƯỞNG ĐƠN VỊ'),
    ('M_NLB', 'S', 'NGƯỜI LẬP BIỂU'),
    ('M_KTT', 'S', 'KẾ TOÁN TRƯỞNG')
ON CONFLICT (varname) DO NOTHING;

SELECT kveth.psysvarchuan(y.ma_dv2, y.nam) FROM (SELECT DISTINCT ma_dv2, nam FROM kveth.dmmucchi) y;
