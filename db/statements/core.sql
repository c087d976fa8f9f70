-- @ sequence value
SELECT nextval('g_id') as id

-- @ next id of the program's sequence
SELECT nextval('G_ID') as id

-- @ subordinate units of the working unit and year
select DMDV.* from kveth.DMDV  WHERE DMDV.NAM=:PNAM AND DMDV.MA_DV2=:PMA_DV2 order by MA_HIEU

-- @ capital sources
select * from kveth.DMNV WHERE NAM=:PNAM AND MA_DV2=:PMA_DV2 order by MA_HIEU

-- @ blocks of units
select * from kveth.DMKHOI WHERE NAM=:PNAM AND MA_DV2=:PMA_DV2 order by MA_HIEU 

-- @ budget classifications
select * from kveth.DMLK WHERE NAM=:PNAM AND MA_DV2=:PMA_DV2 order by MA_HIEU

-- @ chart of accounts
select * from kveth.DMTK WHERE MA_DV2=:PMA_DV2 AND NAM=:PNAM order by MA_HIEU

-- @ activities
SELECT *
FROM kveth.DMHDSN
WHERE NAM=:PNAM AND MA_DV2=:PMA_DV2
ORDER BY MA_HIEU

-- @ expense items with the name of their parent item
SELECT DMMUCCHI.*, DMMUC.TEN_HIEU AS TEN_HIEU1
FROM kveth.DMMUCCHI
LEFT JOIN kveth.DMMUCCHI DMMUC
  ON DMMUC.NAM = DMMUCCHI.NAM AND DMMUC.MA_DV2 = DMMUCCHI.MA_DV2 AND DMMUC.MA_HIEU = DMMUCCHI.MA_HIEU1
WHERE DMMUCCHI.NAM = :PNAM AND DMMUCCHI.MA_DV2 = :PMA_DV2
ORDER BY DMMUCCHI.MA_HIEU

-- @ revenue items with the name of their parent item
SELECT DMMUCTHU.*, DMMUC.TEN_HIEU AS TEN_HIEU1
FROM kveth.DMMUCTHU
LEFT JOIN kveth.DMMUCTHU DMMUC
  ON DMMUC.NAM = DMMUCTHU.NAM AND DMMUC.MA_DV2 = DMMUCTHU.MA_DV2 AND DMMUC.MA_HIEU = DMMUCTHU.MA_HIEU1
WHERE DMMUCTHU.NAM = :PNAM AND DMMUCTHU.MA_DV2 = :PMA_DV2
ORDER BY DMMUCTHU.MA_HIEU

-- @ top-level expense items
SELECT * FROM kveth.DMMUCCHI WHERE NAM=:PNAM AND MA_DV2=:PMA_DV2 AND MA_HIEU1 IS NULL  ORDER BY MA_HIEU

-- @ top-level revenue items
SELECT * FROM kveth.DMMUCTHU WHERE NAM=:PNAM AND MA_DV2=:PMA_DV2 AND MA_HIEU1 IS NULL ORDER BY MA_HIEU

-- @ fees
SELECT * FROM kveth.DMPLP WHERE NAM=:PNAM AND MA_DV2=:PMA_DV2 ORDER BY MA_HIEU

-- @ detail revenue items as the fee-item catalogue
SELECT * FROM kveth.DMMUCTHU WHERE NAM=:PNAM AND MA_DV2=:PMA_DV2 and CHITIET='C'  ORDER BY MA_HIEU

-- @ all revenue items
SELECT * FROM kveth.DMMUCTHU WHERE NAM=:PNAM AND MA_DV2=:PMA_DV2 ORDER BY MA_HIEU

-- @ detail rows of other funding sources
select * from kveth.DMNKPK WHERE NAM=:PNAM AND MA_DV2=:PMA_DV2 AND CHITIET='C'  order by MA_HIEU

-- @ all rows of other funding sources
select * from kveth.DMNKPK WHERE NAM=:PNAM AND MA_DV2=:PMA_DV2  order by MA_HIEU

-- @ funding-source groups
select *
    from kveth.KBNKP
    where NAM = :PNAM
          and MA_DV2 = :PMA_DV2   

-- @ years of the unit, oldest first
SELECT nam
FROM kveth.dmmucchi
WHERE (ma_dv2 = :PMA_DV2)
  AND (nam >= :PNAM)
GROUP BY nam
ORDER BY nam

-- @ years of the unit, newest first
SELECT nam
FROM kveth.dmmucchi
WHERE (ma_dv2 = :PMA_DV2)
  AND (nam >= :PNAM)
GROUP BY nam
ORDER BY nam desc

-- @ create a working year of the unit
SELECT kveth.pnammoi(:pma_dv2, :pnam) as sl

-- @ system variables of the unit and year, for editing
select * from kveth.SYSVAR WHERE MA_DV2=:PMA_DV2 and nam=:pnam order by varname

-- @ system variables of the unit and year
select * from kveth.SYSVAR WHERE MA_DV2=:PMA_DV2 AND NAM=:PNAM order by VARNAME

-- @ the working unit's record
SELECT  ma_dv2, ma_sdvsdns, ma_tinh, ten_cq1, ten_cq2, ten_cq1e, ten_cq2e, ten_cq1 as ten1, ten_cq2 as ten2 FROM public.dmdv where ma_dv2=:pma_dv2

-- @ the national unit list
SELECT  ma_dv2, ma_sdvsdns, ma_tinh, ten_cq1, ten_cq2, ten_cq1e, ten_cq2e, ten_cq1 as ten1, ten_cq2 as ten2 FROM public.dmdv order by ma_dv2

-- @ the user's record (the server never sends password columns)
select * from USERS where ma_Dv2=:pma_dv2 and USERNAME=:PUSERNAME

-- @ users of the unit as a lookup source
SELECT * FROM kveth.USERS WHERE MA_DV2=:PMA_DV2 ORDER BY USERNAME

-- @ users of the unit for the user manager
SELECT *
FROM kveth.users
WHERE ma_dv2 =:pma_dv2
ORDER BY username

-- @ user groups of the unit
SELECT *
FROM kveth.usergroups
WHERE ma_dv2 =:pma_dv2

-- @ menu rights of a user
SELECT * FROM kveth.UMENU WHERE MA_DV2=:PMA_DV2 and USERNAME=:PUSERNAME order by PID, ID

-- @ menu rights of a group
SELECT * FROM kveth.UGMENU WHERE MA_DV2=:PMA_DV2 and USERGNAME=:PUSERGNAME order by PID, ID

-- @ password and session policy of the unit
select * from kveth.usercfg where ma_dv2=:pma_dv2

-- @ the whole menu
SELECT * FROM kveth.MENUD  order by mnname

-- @ the menu items in use
SELECT * FROM kveth.menud WHERE ((khongsd is null) or (khongsd=0)) order by id

-- @ columns of a table of the program's schemas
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
