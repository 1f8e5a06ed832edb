REPORT zrfctest.
FORM getdata TABLES datatab STRUCTURE zqdtab1024.
  datatab-text = 'unclosed.
  APPEND datatab.
ENDFORM.
