program generated.
TABLES: DD02V, TDDAT, TFDIR.
FORM getdata tables datatab structure zqdtab1024.
  field-symbols <fs>.
  data: begin of listtabs occurs 100,
    TABNAME like DD02V-TABNAME,
    DDTEXT like DD02V-DDTEXT,
  end of listtabs.
SELECT TABNAME DDTEXT
  FROM DD02V
  INTO TABLE LISTTABS UP TO 500 ROWS
  WHERE
    DDLANGUAGE EQ SY-LANGU    AND TABNAME LIKE 'Z%'
    AND  (  TABCLASS = 'TRANSP'
 OR  TABCLASS = 'CLUSTER'
 OR  TABCLASS = 'POOL'
 ) ORDER BY TABNAME.
  loop at listtabs.
    select single * from tfdir where funcname = 'Z_QDL_CHECK_TABSEC'.
    if sy-subrc eq 0.
      call function 'Z_QDL_CHECK_TABSEC'
        exporting qdtabname = listtabs-tabname
        exceptions kvr_security_error.
    else.
      select single * from tddat where tabname = listtabs-tabname.
      if sy-subrc <> 0 or tddat-cclass = space.
        tddat-cclass = '&NC&'.
      endif.
      authority-check object 'S_TABU_DIS'
        id 'DICBERCLS' field tddat-cclass
        id 'ACTVT' field '03'.
    endif.
    if sy-subrc = 0.
      perform append_data tables datatab using listtabs.
    endif.
  endloop.
  append datatab.
endform.
 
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
