-- @name qNextId: next id of the program sequence G_ID
SELECT nextval('kveth.g_id') as id

-- @name qApplicationFunctionCount: how many functions the application's schemas hold (the structure update's summary)
SELECT count(*) AS n FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace s ON s.oid = p.pronamespace WHERE s.nspname IN ('kveth', 'expdv')

-- @name qdDMDV: subordinate units of the working unit and year
select DMDV.* from kveth.DMDV  WHERE DMDV.NAM=:PNAM AND DMDV.MA_DV2=:PMA_DV2 order by MA_HIEU

-- @name qdDMNV: capital sources
select * from kveth.DMNV WHERE NAM=:PNAM AND MA_DV2=:PMA_DV2 order by MA_HIEU

-- @name qdDMKHOI: blocks of units
select * from kveth.DMKHOI WHERE NAM=:PNAM AND MA_DV2=:PMA_DV2 order by MA_HIEU 

-- @name qdDMLK: budget classifications
select * from kveth.DMLK WHERE NAM=:PNAM AND MA_DV2=:PMA_DV2 order by MA_HIEU

-- @name qdDMTK: chart of accounts
select * from kveth.DMTK WHERE MA_DV2=:PMA_DV2 AND NAM=:PNAM order by MA_HIEU

-- @name qdDMHDSN: activities
SELECT *
FROM kveth.DMHDSN
WHERE NAM=:PNAM AND MA_DV2=:PMA_DV2
ORDER BY MA_HIEU

-- @name qdDMMUCCHI: expense items with the name of their parent item
SELECT DMMUCCHI.*, DMMUC.TEN_HIEU AS TEN_HIEU1
FROM kveth.DMMUCCHI
LEFT JOIN kveth.DMMUCCHI DMMUC
  ON DMMUC.NAM = DMMUCCHI.NAM AND DMMUC.MA_DV2 = DMMUCCHI.MA_DV2 AND DMMUC.MA_HIEU = DMMUCCHI.MA_HIEU1
WHERE DMMUCCHI.NAM = :PNAM AND DMMUCCHI.MA_DV2 = :PMA_DV2
ORDER BY DMMUCCHI.MA_HIEU

-- @name qdDMMUCTHU: revenue items with the name of their parent item
SELECT DMMUCTHU.*, DMMUC.TEN_HIEU AS TEN_HIEU1
FROM kveth.DMMUCTHU
LEFT JOIN kveth.DMMUCTHU DMMUC
  ON DMMUC.NAM = DMMUCTHU.NAM AND DMMUC.MA_DV2 = DMMUCTHU.MA_DV2 AND DMMUC.MA_HIEU = DMMUCTHU.MA_HIEU1
WHERE DMMUCTHU.NAM = :PNAM AND DMMUCTHU.MA_DV2 = :PMA_DV2
ORDER BY DMMUCTHU.MA_HIEU

-- @name qdDMMUCCHI0: top-level expense items
SELECT * FROM kveth.DMMUCCHI WHERE NAM=:PNAM AND MA_DV2=:PMA_DV2 AND MA_HIEU1 IS NULL  ORDER BY MA_HIEU

-- @name qdDMMUCTHU0: top-level revenue items
SELECT * FROM kveth.DMMUCTHU WHERE NAM=:PNAM AND MA_DV2=:PMA_DV2 AND MA_HIEU1 IS NULL ORDER BY MA_HIEU

-- @name qdDMPLP: fees
SELECT * FROM kveth.DMPLP WHERE NAM=:PNAM AND MA_DV2=:PMA_DV2 ORDER BY MA_HIEU

-- @name qdDMPLP2: detail revenue items as the fee-item catalogue
SELECT * FROM kveth.DMMUCTHU WHERE NAM=:PNAM AND MA_DV2=:PMA_DV2 and CHITIET='C'  ORDER BY MA_HIEU

-- @name qdDMPLP3: all revenue items
SELECT * FROM kveth.DMMUCTHU WHERE NAM=:PNAM AND MA_DV2=:PMA_DV2 ORDER BY MA_HIEU

-- @name qdDMNKPK: detail rows of other funding sources
select * from kveth.DMNKPK WHERE NAM=:PNAM AND MA_DV2=:PMA_DV2 AND CHITIET='C'  order by MA_HIEU

-- @name qdDMNKPK2: all rows of other funding sources
select * from kveth.DMNKPK WHERE NAM=:PNAM AND MA_DV2=:PMA_DV2  order by MA_HIEU

-- @name qdKBNKP: funding-source groups
select *
    from kveth.KBNKP
    where NAM = :PNAM
          and MA_DV2 = :PMA_DV2   

-- @name qdNam: years of the unit, oldest first
SELECT nam
FROM kveth.dmmucchi
WHERE (ma_dv2 = :PMA_DV2)
  AND (nam >= :PNAM)
GROUP BY nam
ORDER BY nam

-- @name qNam: years of the unit, newest first
SELECT nam
FROM kveth.dmmucchi
WHERE (ma_dv2 = :PMA_DV2)
  AND (nam >= :PNAM)
GROUP BY nam
ORDER BY nam desc

-- @name pdNAMMOI: create a working year of the unit
-- @menu actTaoNamExecute
SELECT kveth.pnammoi(:pma_dv2, :pnam) as sl

-- @name qSysvar: system variables of the unit and year (read by the reports, edited in their own form)
select * from kveth.SYSVAR WHERE MA_DV2=:PMA_DV2 AND NAM=:PNAM order by VARNAME

-- @name qDonviInfo: the working unit's record
SELECT  ma_dv2, ma_sdvsdns, ma_tinh, ten_cq1, ten_cq2, ten_cq1e, ten_cq2e, ten_cq1 as ten1, ten_cq2 as ten2 FROM public.dmdv where ma_dv2=:pma_dv2

-- @name qDonvi: the national unit list
SELECT  ma_dv2, ma_sdvsdns, ma_tinh, ten_cq1, ten_cq2, ten_cq1e, ten_cq2e, ten_cq1 as ten1, ten_cq2 as ten2 FROM public.dmdv order by ma_dv2

-- @name qUserInfo: the user's record (the server never sends password columns)
select * from USERS where ma_Dv2=:pma_dv2 and USERNAME=:PUSERNAME

-- @name qdUSERS: users of the unit as a lookup source
SELECT * FROM kveth.USERS WHERE MA_DV2=:PMA_DV2 ORDER BY USERNAME

-- @name qUSERS: users of the unit for the user manager
SELECT *
FROM kveth.users
WHERE ma_dv2 =:pma_dv2
ORDER BY username

-- @name qUSERGROUPS: user groups of the unit
SELECT *
FROM kveth.usergroups
WHERE ma_dv2 =:pma_dv2

-- @name qUMenu: menu rights of a user
SELECT * FROM kveth.UMENU WHERE MA_DV2=:PMA_DV2 and USERNAME=:PUSERNAME order by PID, ID

-- @name qUgMenu: menu rights of a group
SELECT * FROM kveth.UGMENU WHERE MA_DV2=:PMA_DV2 and USERGNAME=:PUSERGNAME order by PID, ID

-- @name qUserCfg: password and session policy of the unit
select * from kveth.usercfg where ma_dv2=:pma_dv2

-- @name qMenuD: the whole menu
SELECT * FROM kveth.MENUD  order by mnname

-- @name qMenuD2: the menu items in use
SELECT * FROM kveth.menud WHERE ((khongsd is null) or (khongsd=0)) order by id

-- @name qFildName: columns of a table of the program's schemas
SELECT column_name as fldname FROM information_schema.columns WHERE (table_schema = 'public' or table_schema = 'expdv' or table_schema = 'kveth') AND table_name = :ptable_name

-- @table kveth.sysvar
-- @table kveth.dmdv
-- @table kveth.dmkhoi
-- @table kveth.dmtk
-- @table kveth.dmlk
-- @table kveth.dmnkp
-- @table kveth.dmnv
-- @table kveth.dmhdsn
-- @table kveth.dmmucchi
-- @table kveth.dmmucthu
-- @table kveth.dmplp
-- @table kveth.dmnkpk
-- @table kveth.kbnkp
-- @table public.dmdv admin
-- Users, groups, rights and the account policy are written only through the server's user functions.
