program generated.
TABLES: DD02L, DD03L, DD04T, TDDAT, TFDIR.
FORM getdata tables datatab structure zqdtab1024.
  field-symbols <fs>.
DATA : BEGIN OF ITAB_FIELDS OCCURS 10.
  INCLUDE STRUCTURE RFC_FIELDS.
DATA : END OF ITAB_FIELDS.
data: begin of ln_hdr,
  class like dd02l-tabclass,
  client type c,
end of ln_hdr.
data: begin of ln_res,
  name like itab_fields-fieldname,
  text like dd04t-ddtext,
  type like itab_fields-exid,
  ilen like itab_fields-intlength,
  offset like itab_fields-offset,
end of ln_res.
DATA : TAB_LENGTH LIKE RFC_FIELDS-INTLENGTH.
DATA : NAME LIKE DD03L-TABNAME.
DATA : ROLLNAME LIKE DD03L-ROLLNAME, DDTEXT LIKE DD04T-DDTEXT.
DATA : DTYPE LIKE DD03L-DATATYPE.
data : indx type i.
NAME = 'MARA'.
CALL FUNCTION 'RFC_GET_STRUCTURE_DEFINITION'
EXPORTING TABNAME = NAME
IMPORTING TABLENGTH = TAB_LENGTH
TABLES FIELDS = ITAB_FIELDS
EXCEPTIONS TABLE_NOT_ACTIVE = 1.
IF SY-SUBRC = 1.
  RAISE KVR_OBJECT_NOT_FOUND.
ENDIF.
select single * from tfdir where funcname = 'Z_QDL_CHECK_TABSEC'.
if sy-subrc eq 0.
  call function 'Z_QDL_CHECK_TABSEC'
    exporting qdtabname = name
    exceptions kvr_security_error.
else.
  select single * from tddat where tabname = name.
  if sy-subrc <> 0 or tddat-cclass = space.
    tddat-cclass = '&NC&'.
  endif.
  authority-check object 'S_TABU_DIS'
    id 'DICBERCLS' field tddat-cclass
    id 'ACTVT' field '03'.
endif.
if sy-subrc NE 0. raise KVR_SECURITY_ERROR. endif.
select single * from DD02L where TABNAME eq name.
ln_hdr-class = DD02L-TABCLASS.
LOOP AT ITAB_FIELDS.
  indx = sy-tabix.
  ln_res-name = ITAB_FIELDS-FIELDNAME.
  SELECT SINGLE ROLLNAME DATATYPE FROM DD03L INTO (ROLLNAME, DTYPE)
                         WHERE TABNAME EQ NAME
                           AND FIELDNAME EQ ITAB_FIELDS-FIELDNAME
                           AND AS4LOCAL EQ 'A'.
  SELECT SINGLE DDTEXT FROM DD04T INTO DDTEXT
                       WHERE ROLLNAME EQ ROLLNAME
                       AND DDLANGUAGE EQ SY-LANGU
                       AND AS4LOCAL EQ 'A'.
  IF SY-SUBRC NE 0.
    SELECT SINGLE DDTEXT FROM DD04T INTO DDTEXT
                         WHERE ROLLNAME EQ ROLLNAME
                         AND AS4LOCAL EQ 'A'.
  ENDIF.
  IF SY-SUBRC EQ 0.
    ln_res-text = DDTEXT.
  ELSE.
    ln_res-text = ITAB_FIELDS-FIELDNAME.
  ENDIF .
  IF DTYPE = 'CURR'.
    ln_res-type = '$'.
  ELSE.
    ln_res-type = ITAB_FIELDS-EXID.
  ENDIF.
  ln_res-ilen = ITAB_FIELDS-INTLENGTH.
  ln_res-offset = ITAB_FIELDS-OFFSET.
  if indx = 1.
    if DTYPE = 'CLNT'. ln_hdr-client = 'X'.
    else. ln_hdr-client = SPACE. endif.
    perform append_data tables datatab using ln_hdr.
  endif.
  perform append_data tables datatab using ln_res.
ENDLOOP.
append datatab.
ENDFORM.
 
form append_data tables dt structure zqdtab1024 using ln.
  statics: index type i value 1.
  data: len(11) type n, buffer(1024),
        width type i, tot type i.
  field-symbols: <f>.
  do.
    assign component sy-index of structure ln to <f>.
    if sy-subrc <> 0. exit. endif.
    buffer = <f>.
    shift buffer left deleting leading space.
    len = strlen( buffer ).
    shift len left deleting leading '0'.
    width = strlen( len ) + 2 + len.
    tot = index + width.
    if tot > 1024 and index > 1.
      append dt.
      clear dt.
      index = 1.
    endif.
    concatenate dt-text len ':' buffer ':' into dt-text.
    index = index + width.
  enddo.
endform.
