//sValidation=kvxjs
//sID=p.LineSpacing2x
//sCaption=Line spacing 2
//sHint=Sets double line spacing on the selected paragraphs
//sCategory=Context.HtmlEdit; Context.RichEdit
//sCondition=EDITING FORMATTED

// The HTML page takes a CSS line height; the rich-text editor a proportional one.
plugin.setLineHeight(-1, plugin.getCurEditorType() === 'RichEdit' ? '200%' : '2');
