//sValidation=kvxjs
//sID=p.LineSpacing1x
//sCaption=Line spacing 1
//sHint=Sets single line spacing on the selected paragraphs
//sCategory=Context.HtmlEdit; Context.RichEdit
//sCondition=EDITING FORMATTED

// The HTML page takes a CSS line height; the rich-text editor a proportional one.
plugin.setLineHeight(-1, plugin.getCurEditorType() === 'RichEdit' ? '100%' : '1');
