-- The treasury XML export: each consolidation fills its temporary table and the select after it reads the
-- lines back in the same request.

-- @name TreasuryB01Fill: consolidated B01/BCTC into tmpb01tc1
-- @rid 50060
-- @menu dxBarButton62Click
SELECT kveth.pb01tcth(:pnam, :pma_dv2) AS sl

-- @name TreasuryB02Fill: consolidated B02/BCTC into tmpb01tc1
-- @rid 50070
-- @menu dxBarButton62Click
SELECT kveth.pb02tcth(:pnam, :pma_dv2) AS sl

-- @name TreasuryB03Fill: consolidated B03/BCTC into tmpb01tc1
-- @rid 50080
-- @menu dxBarButton62Click
SELECT kveth.pb03btcth(:pnam, :pma_dv2) AS sl

-- @name TreasuryB04Fill: consolidated B04/BCTC notes into tmpb04tc
-- @rid 50088
-- @menu dxBarButton62Click
SELECT kveth.pb04tcth2(:pnam, :pma_dv2) AS sl

-- @name TreasuryB04aFill: B04a/BCTC of every unit of the year into tmpb01tc1
-- @rid 50090
-- @menu dxBarButton62Click
SELECT kveth.pb04atc(:pnam, :pqui, :pma_dv2, :pma_dv, :pma_khoi) AS sl

-- @name TreasuryB05Fill: B05/BCTC of every unit of the year into tmpb05tc
-- @rid 50092
-- @menu dxBarButton62Click
SELECT kveth.pb05tc(:pnam, :pqui, :pma_dv2, :pma_dv, :pma_khoi, :ploai_bc) AS sl

-- @name TreasuryC08Fill: C08 of every unit of the year into tmpc08
-- @rid 50094
-- @menu dxBarButton62Click
SELECT kveth.pc08(:pnam, :pma_dv2, :pma_dv, :pma_khoi) AS sl

-- @name TreasuryTmpb01tc1Lines: the statement lines a fill left in tmpb01tc1
-- @menu dxBarButton62Click
select tmpb01tc1.* from tmpb01tc1 order by ma_ct COLLATE "C"

-- @name TreasuryTmpb04tcLines: the notes lines a fill left in tmpb04tc
-- @menu dxBarButton62Click
select * from tmpb04tc order by ma_ct COLLATE "C"

-- @name TreasuryTmpb05tcLines: the B05 lines a fill left in tmpb05tc
-- @menu dxBarButton62Click
select * from tmpb05tc order by ma_ct COLLATE "C"

-- @name TreasuryTmpc08Lines: the C08 lines a fill left in tmpc08
-- @menu dxBarButton62Click
select * from tmpc08 order by ma_ct COLLATE "C"
