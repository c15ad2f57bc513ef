//sValidation=kvxjs
//sID=p.Image.Resize
//sCaption=Resize image
//sHint=Changes the size of the image at the cursor
//sCategory=Context.ImgUtils
//sCondition=IMAGE EDITING

(function () {
    var cur = plugin.getImageDimension(-1, false);
    if (!cur) {
        alert('No image is selected.');
        return;
    }
    var preset = cur.width + ' x ' + cur.height;
    var answer = prompt('New size as "width x height", a width alone, or a percentage (such as 50%):', preset);
    if (answer === undefined || answer === null)
        return;
    var s = String(answer).trim();
    if (!s || s === preset)
        return;
    var w = 0, h = 0, m;
    if ((m = /^(\d+(?:\.\d+)?)\s*%$/.exec(s))) {
        var f = Number(m[1]) / 100;
        w = Math.round(cur.width * f);
        h = Math.round(cur.height * f);
    } else if ((m = /^(\d+)\s*[xX*]\s*(\d+)$/.exec(s))) {
        w = Number(m[1]);
        h = Number(m[2]);
    } else if ((m = /^(\d+)$/.exec(s))) {
        // A width alone keeps the image's proportions.
        w = Number(m[1]);
        h = cur.width > 0 ? Math.round(cur.height * w / cur.width) : 0;
    }
    if (w < 1 || h < 1) {
        alert('Not a valid size: ' + s);
        return;
    }
    plugin.setImageDimension(-1, w, h);
})();
